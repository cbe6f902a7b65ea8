// The workspace store in the real app: what is written survives closing the
// window and SIGTERM right after the last change, a lock and unlock, and a
// damaged stored item; the audit log outlives every restart and its chain holds.
// The tests run in order on one home, each starting where the previous one ended.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { createDecipheriv, createHash, pbkdf2Sync } from "node:crypto";
import { By } from "selenium-webdriver";
import {
  appPid,
  closeWindow,
  launch,
  makeHome,
  pressCtrl,
  removeHome,
  runPaletteCommand,
  sleep,
  storageItems,
  waitFor,
  waitForExit,
} from "../harness.mjs";

const WORKSPACE = "quorvel-studio-encrypted-v1";
const AUDIT = "quorvel-audit-log-v1";
const GENESIS = "0".repeat(64);

const home = makeHome();
let app = null;
let secret = null;
// What the audit log must hold by the end: each test adds what it caused.
const expectedAudit = [];

after(async () => {
  await app?.stop();
  removeHome(home);
});

const count = (s) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(s)}).length`);

async function start() {
  app = await launch({ home });
  await waitFor(() => count("[data-module=dashboard]"), { what: "the dashboard", timeout: 15000 });
  expectedAudit.push({ type: "storage.unlock" });
  secret ??= await app.driver.executeScript("return window.hostBridge.storageSecret");
}

const toggleTheme = `document.querySelector('button[aria-label="Toggle theme"]').click()`;

// Closes the window as the user does and waits for the app to end.
async function closeApp(options) {
  const sentAt = await closeWindow(app, options);
  await app.stop();
  app = null;
  return sentAt;
}

async function stats() {
  return app.driver.executeScript(`const o = {};
    for (const card of document.querySelectorAll("[data-stat]"))
      o[card.dataset.stat] = Number(card.querySelector("[data-slot=stat-value]").textContent);
    return o;`);
}

async function waitForStats(expected) {
  let last;
  await waitFor(async () => {
    last = await stats();
    return Object.entries(expected).every(([k, v]) => last[k] === v);
  }, { what: "the dashboard counts", timeout: 10000 }).catch(() => assert.deepEqual(last, expected));
}

const runCommand = (id) => runPaletteCommand(app, id);

function decrypt(envelope) {
  const key = pbkdf2Sync(Buffer.from(secret, "utf8"), Buffer.from(envelope.salt, "base64"), envelope.iterations, 32, "sha256");
  const sealed = Buffer.from(envelope.ciphertext, "base64");
  const decipher = createDecipheriv("aes-256-gcm", key, Buffer.from(envelope.iv, "base64"));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]).toString("utf8");
}

async function storedText() {
  return (await storageItems(app))[WORKSPACE] ?? null;
}

async function storedSnapshot() {
  const text = await storedText();
  assert.ok(text, "a stored workspace");
  return JSON.parse(decrypt(JSON.parse(text)));
}

// Waits for a save after `before` (the stored text then) and answers the new text.
async function nextSave(before) {
  return waitFor(async () => {
    const text = await storedText();
    return text !== null && text !== before ? text : null;
  }, { what: "the next save", timeout: 5000 });
}

test("a workspace closed within 100 ms of its last change is all back after a restart", { timeout: 90000 }, async () => {
  await start();
  await waitForStats({ Palettes: 0, Gradients: 0, Projects: 0, Favorites: 0 });

  await pressCtrl(app, "2");
  await waitFor(() => count("[data-module=generator] [data-testid=generator-save]"), { what: "the generator" });
  await app.driver.findElement(By.css("[data-testid=generator-name]")).sendKeys("Harbour dusk — ü");
  await app.driver.findElement(By.css("[data-testid=generator-save]")).click();
  await runCommand("action-new-gradient");
  await runCommand("action-new-brandkit");
  await pressCtrl(app, "1");
  await waitFor(() => count("[data-module=dashboard]"), { what: "the dashboard" });
  await waitForStats({ Palettes: 1, Gradients: 1 });
  // The last change is still waiting for its save when the window goes.
  let changedAt;
  const closedAt = await closeApp({
    before: async () => {
      changedAt = Date.now();
      await app.driver.executeScript(toggleTheme);
    },
  });
  assert.ok(closedAt - changedAt < 100, `closed ${closedAt - changedAt} ms after the change`);

  await start();
  await waitForStats({ Palettes: 1, Gradients: 1, Projects: 0, Favorites: 0 });
  const rootClass = () => app.driver.executeScript("return document.documentElement.className");
  await waitFor(async () => (await rootClass()) === "light", { what: "the stored light theme" }).catch(() => {});
  assert.equal(await rootClass(), "light");

  const written = await storedText();
  const envelope = JSON.parse(written);
  assert.deepEqual(Object.keys(envelope), ["v", "kdf", "iterations", "salt", "iv", "ciphertext", "brandHash", "createdAt"]);
  assert.equal(envelope.iterations, 210000);
  assert.equal(Buffer.from(envelope.salt, "base64").length, 16);
  assert.equal(Buffer.from(envelope.iv, "base64").length, 12);
  assert.match(envelope.brandHash, /^[0-9a-f]{64}$/);
  const snapshotText = decrypt(envelope);
  const snapshot = JSON.parse(snapshotText);
  assert.deepEqual(Object.keys(snapshot), ["palettes", "gradients", "projects", "brandKits", "history", "settings", "theme", "activeProjectId"]);
  assert.equal(snapshot.theme, "light");
  assert.equal(snapshot.palettes.length, 1);
  assert.equal(snapshot.palettes[0].name, "Harbour dusk — ü");
  assert.equal(snapshot.gradients.length, 1);
  assert.equal(snapshot.brandKits.length, 1);
  assert.ok(snapshot.history.some((h) => h.kind === "palette" && h.value === snapshot.palettes[0].id));

  // Starting wrote nothing back; the first change, even to the same screen,
  // writes the whole loaded workspace again, and it is the one stored at close.
  await sleep(600);
  assert.equal(await storedText(), written);
  await pressCtrl(app, "1");
  const resaved = JSON.parse(await nextSave(written));
  assert.equal(resaved.salt, envelope.salt);
  assert.notEqual(resaved.iv, envelope.iv);
  assert.equal(decrypt(resaved), snapshotText);
});

test("SIGTERM within 100 ms of a change still keeps it", { timeout: 90000 }, async () => {
  const pid = appPid(home);
  assert.ok(pid, "the app's process");
  const changedAt = Date.now();
  await app.driver.executeScript(toggleTheme);
  process.kill(pid, "SIGTERM");
  const lag = Date.now() - changedAt;
  assert.ok(lag < 100, `terminated ${lag} ms after the change`);
  await waitForExit(pid);
  await app.stop();
  app = null;

  await start();
  await waitForStats({ Palettes: 1, Gradients: 1 });
  assert.equal((await storedSnapshot()).theme, "dark");
  assert.equal(await app.driver.executeScript("return document.documentElement.className"), "dark");
});

test("locking and unlocking keep the workspace, in memory and on disk", { timeout: 90000 }, async () => {
  const before = await storedText();
  await runCommand("action-lock");
  await waitFor(() => count("[data-slot=lock-screen]"), { what: "the lock screen" });
  expectedAudit.push({ type: "storage.lock" }, { type: "storage.lock", detail: "via command palette" });
  assert.equal(await storedText(), before, "nothing is written while locked");

  await app.driver.findElement(By.css("[data-slot=lock-screen] button")).click();
  await waitFor(() => count("[data-module=dashboard]"), { what: "the studio after unlocking" });
  expectedAudit.push({ type: "storage.unlock" });
  await waitForStats({ Palettes: 1, Gradients: 1 });

  // The key after the unlock is the one the stored workspace was written with.
  await runCommand("action-new-gradient");
  const saved = JSON.parse(await nextSave(before));
  assert.equal(saved.salt, JSON.parse(before).salt);
  const snapshot = JSON.parse(decrypt(saved));
  assert.equal(snapshot.gradients.length, 2);
  assert.equal(snapshot.palettes.length, 1);
});

test("a damaged stored workspace is set aside, not overwritten", { timeout: 90000 }, async () => {
  const good = JSON.parse(await storedText());
  const sealed = Buffer.from(good.ciphertext, "base64");
  sealed[5] ^= 0x01;
  const damaged = JSON.stringify({ ...good, ciphertext: sealed.toString("base64") });
  await app.driver.executeScript("localStorage.setItem(arguments[0], arguments[1])", WORKSPACE, damaged);
  await closeApp();

  await start();
  const notice = await waitFor(
    () => app.driver.executeScript(`return [...document.querySelectorAll("[data-sonner-toast][data-type=error]")].map((t) => t.textContent).join(" | ")`),
    { what: "the storage notice" },
  );
  assert.match(notice, /could not be opened\. It was kept unchanged as a separate copy/);
  await waitForStats({ Palettes: 0, Gradients: 0 });
  const asideKeys = (items) => Object.keys(items).filter((k) => k.startsWith(`${WORKSPACE}-unreadable-`));
  let items = await storageItems(app);
  assert.equal(items[WORKSPACE], undefined);
  assert.equal(asideKeys(items).length, 1);
  const asideKey = asideKeys(items)[0];
  assert.equal(items[asideKey], damaged);

  // New work is saved beside the copy, and the next start opens it quietly.
  await runCommand("action-new-palette");
  expectedAudit.push({ type: "palette.create" });
  await nextSave(null);
  await closeApp();
  await start();
  await waitForStats({ Palettes: 1, Gradients: 0 });
  await sleep(300);
  assert.equal(await count("[data-sonner-toast][data-type=error]"), 0);
  items = await storageItems(app);
  assert.deepEqual(asideKeys(items), [asideKey]);
  assert.equal(items[asideKey], damaged);
  const snapshot = await storedSnapshot();
  assert.deepEqual(snapshot.palettes.map((p) => p.name), ["Palette 1"]);
  expectedAudit.find((e) => e.type === "palette.create" && e.detail === undefined).detail = snapshot.palettes[0].id;
});

// The store's rule: SHA-256 over seq|ts|type|detail|prevHash, chained from 64 zeros.
function checkChain(log) {
  let running = log[0]?.seq === 1 ? GENESIS : log[0]?.prevHash;
  for (const e of log) {
    if (e.prevHash !== running) return { ok: false, brokenAt: e.seq, error: `Chain broken at entry #${e.seq}` };
    const input = [e.seq, e.ts, e.type, e.detail ?? "", e.prevHash].join("|");
    if (createHash("sha256").update(input, "utf8").digest("hex") !== e.hash) {
      return { ok: false, brokenAt: e.seq, error: `Hash mismatch at entry #${e.seq}` };
    }
    running = e.hash;
  }
  return { ok: true };
}

test("the audit log survives every restart and its chain verifies", { timeout: 90000 }, async () => {
  const text = (await storageItems(app))[AUDIT];
  const log = JSON.parse(text);
  assert.deepEqual(
    log.map(({ type, detail }) => (detail === undefined ? { type } : { type, detail })),
    expectedAudit,
  );
  assert.deepEqual(log.map((e) => e.seq), log.map((_, i) => i + 1));
  for (const e of log) {
    const keys = e.detail === undefined ? ["seq", "ts", "type", "prevHash", "hash"] : ["seq", "ts", "type", "detail", "prevHash", "hash"];
    assert.deepEqual(Object.keys(e), keys);
  }
  assert.equal(text, JSON.stringify(log), "stored as compact JSON");
  assert.deepEqual(checkChain(log), { ok: true });
  // The check has teeth: an edited entry is caught where it was edited.
  const edited = log.map((e) => (e.seq === 3 ? { ...e, detail: "edited" } : e));
  assert.deepEqual(checkChain(edited), { ok: false, brokenAt: 3, error: "Hash mismatch at entry #3" });
});
