import { test, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { keepApp, waitFor } from "../harness.mjs";

let app;
// The first test reads the served page itself: no wait for the studio.
const keeper = keepApp({ ready: null });

beforeEach(async () => {
  app = await keeper.ensure();
});
after(async () => {
  await keeper.stop();
});

test("the served page carries the splash before any script runs", async () => {
  const html = await app.driver.executeAsyncScript(`const done = arguments[0];
    fetch("/index.html").then((r) => r.text()).then(done, (e) => done("ERR " + e));`);
  const body = html.slice(html.indexOf("<body"));
  const firstScript = body.indexOf("<script");
  const splash = body.indexOf("Quorvel Tech LTD");
  assert.ok(splash > 0, "splash text in the body");
  assert.ok(firstScript === -1 || splash < firstScript, "splash markup precedes the scripts");
  assert.match(html, /<title>Pigmora — Quorvel Tech LTD<\/title>/);
});

test("listed inline scripts run, an unlisted one is blocked", async () => {
  const result = await app.driver.executeAsyncScript(`const done = arguments[0];
    const violations = [];
    document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
    const s = document.createElement("script");
    s.textContent = "window.__unlisted = 1";
    document.head.appendChild(s);
    setTimeout(() => done({
      bootstrapRan: performance.getEntriesByName("pigmora:document").length,
      unlisted: window.__unlisted === 1,
      violations,
    }), 200);`);
  assert.equal(result.bootstrapRan, 1);
  assert.equal(result.unlisted, false);
  assert.ok(result.violations.some((d) => d.startsWith("script-src")), JSON.stringify(result.violations));
});

test("the page is a secure context with Web Crypto", async () => {
  const r = await app.driver.executeScript(
    "return { secure: window.isSecureContext, subtle: typeof crypto.subtle?.importKey, origin: location.origin }",
  );
  assert.deepEqual(r, { secure: true, subtle: "function", origin: "pigmo://localhost" });
});

test("own commands answer through hostBridge; unknown names are not found", async () => {
  assert.deepEqual(await app.invoke("publisher"), { ok: "Quorvel Tech LTD" });
  assert.deepEqual(await app.invoke("app_build_id"), { ok: "QUORVEL-PGM-11.0.0-20260703" });
  assert.deepEqual(await app.invoke("app_version", { any: ["arguments"] }), { ok: "11.0.0" });
  assert.deepEqual(await app.invoke("App_version"), { error: "Command App_version not found" });
  assert.deepEqual(await app.invoke("app_version "), { error: "Command app_version  not found" });
});

test("a request without the current key is refused", async () => {
  const r = await app.driver.executeAsyncScript(`const done = arguments[0];
    const post = (m) => window.webkit.messageHandlers.pigmoraIpc.postMessage(m);
    Promise.allSettled([
      post(JSON.stringify({ key: "00000000000000000000", id: 1, cmd: "app_version", args: {} })),
      post(JSON.stringify({ id: 2, cmd: "publisher", args: {} })),
      post({ cmd: "publisher" }),
    ]).then((all) => done(all.map((x) => x.status)));`);
  assert.deepEqual(r, ["rejected", "rejected", "rejected"]);
  const bridge = await app.driver.executeScript(
    "return { keys: Object.keys(window.hostBridge), frozen: Object.isFrozen(window.hostBridge), writable: Object.getOwnPropertyDescriptor(window, 'hostBridge').writable }",
  );
  assert.deepEqual(bridge.keys, ["invoke", "storageSecret", "storageSecrets", "storageSecretFresh", "storageProblems"]);
  assert.equal(bridge.frozen, true);
  assert.equal(bridge.writable, false);
});

test("the main window has its configured title, size and minimum", async () => {
  const id = await app.windowId();
  const env = { ...process.env, DISPLAY: app.display };
  const info = execFileSync("xwininfo", ["-id", id], { env }).toString();
  assert.match(info, /Width: 1440/);
  assert.match(info, /Height: 900/);
  const props = execFileSync("xprop", ["-id", id], { env }).toString();
  assert.match(props, /program specified minimum size: 1024 by 700/);
  assert.match(props, /_NET_WM_NAME\(UTF8_STRING\) = "Pigmora — Quorvel Tech LTD"/);
  assert.match(props, /_GTK_THEME_VARIANT\(UTF8_STRING\) = "dark"/);
  // The class the desktop entry names; a build from the tree is no package.
  assert.match(props, /WM_CLASS\(STRING\) = "pigmora", "Pigmora"/);
  assert.deepEqual(await app.invoke("plugin:app|bundle_type"), { ok: null });
  await app.screenshot("host-splash");
});

test("local storage written in one run is there in the next", async () => {
  await app.driver.executeScript("localStorage.setItem('e2e-probe', 'kept across runs')");
  app = await keeper.restart();
  const value = await waitFor(() => app.driver.executeScript("return localStorage.getItem('e2e-probe')"), {
    what: "stored value",
  });
  assert.equal(value, "kept across runs");
});
