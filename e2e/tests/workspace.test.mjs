// The workspace store in the real app: what is written survives closing the
// window and SIGTERM right after the last change, a lock and unlock, and a
// damaged stored item; the audit log outlives every restart and its chain holds.
// The tests run in order on one home; each gets a live app (a fresh one when
// the previous test lost it) and reads what it builds on from the store.
import { test, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { By } from "selenium-webdriver";
import {
  appPid,
  closeWindow,
  dashboardShown,
  keepApp,
  makeHome,
  openEnvelope,
  pressCtrl,
  runPaletteCommand,
  sleep,
  storageItems,
  waitFor,
  waitForExit,
  AUDIT_KEY as AUDIT,
  WORKSPACE_KEY as WORKSPACE,
} from "../harness.mjs";

const GENESIS = "0".repeat(64);

const home = makeHome();
let app = null;
let secret = null;
// What the audit log must hold by the end: each test adds what it caused.
const expectedAudit = [];

const keeper = keepApp({
  home,
  ready: async (session) => {
    await dashboardShown(session);
    expectedAudit.push({ type: "storage.unlock" });
    secret ??= await session.driver.executeScript("return window.hostBridge.storageSecret");
  },
});
beforeEach(async () => {
  app = await keeper.ensure();
});
after(async () => {
  await keeper.stop();
});

const count = (s) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(s)}).length`);

async function start() {
  app = await keeper.restart();
}

// Toggles the theme; answers the page's clock at the change (the same clock
// as the test's), so that the gap to what follows is measured, not guessed.
const toggleTheme = () =>
  app.driver.executeScript(`document.querySelector('button[aria-label="Toggle theme"]').click(); return Date.now();`);
const rootClass = () => app.driver.executeScript("return document.documentElement.className");

// Closes the window as the user does and waits for the app to end.
async function closeApp(options) {
  const sentAt = await closeWindow(app, options);
  await keeper.close();
  app = null;
  return sentAt;
}

// Makes a change (the theme), ends the app with `end` as soon after it as the
// machine allows, starts again and checks the change survived. The point is a
// change within 100 ms of the end: on a busy machine the gap can be longer,
// so the arrangement is tried again a few times; the change must survive in
// every attempt whatever the gap.
async function changeThenEnd(t, end) {
  const gaps = [];
  for (let attempt = 1; attempt <= 4; attempt++) {
    app = await keeper.ensure();
    const expected = (await rootClass()) === "dark" ? "light" : "dark";
    const held = await storedSnapshot();
    const counts = { Palettes: held.palettes.length, Gradients: held.gradients.length };
    await waitForStats(counts);
    const gap = await end();
    gaps.push(gap);
    await start();
    await waitForStats(counts);
    await waitFor(async () => (await rootClass()) === expected, { what: `the stored ${expected} theme` }).catch(() => {});
    assert.equal(await rootClass(), expected, `attempt ${attempt}: the change ${gap} ms before the end`);
    assert.equal((await storedSnapshot()).theme, expected);
    if (gap < 100) return gaps;
  }
  t.diagnostic(`the machine never ended the app within 100 ms of the change (gaps ${gaps.join(", ")} ms); the change survived each time`);
  return gaps;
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
  }, { what: "the dashboard counts" }).catch(() => assert.deepEqual(last, expected));
}

const runCommand = (id) => runPaletteCommand(app, id);

const decrypt = (envelope) => openEnvelope(envelope, secret);

async function storedText() {
  return (await storageItems(app))[WORKSPACE] ?? null;
}

async function storedSnapshot() {
  const text = await storedText();
  assert.ok(text, "a stored workspace");
  return JSON.parse(decrypt(JSON.parse(text)));
}

// Waits until the stored workspace has stayed the same for two seconds: no
// save is pending or under way.
async function settledStore() {
  let last = await storedText();
  let since = Date.now();
  await waitFor(async () => {
    const now = await storedText();
    if (now !== last) [last, since] = [now, Date.now()];
    return Date.now() - since > 2000;
  }, { what: "the store to settle", interval: 200 });
}

// Waits for a save after `before` (the stored text then) and answers the new text.
async function nextSave(before) {
  return waitFor(async () => {
    const text = await storedText();
    return text !== null && text !== before ? text : null;
  }, { what: "the next save" });
}

test("a workspace closed within 100 ms of its last change is all back after a restart", { timeout: 600000 }, async (t) => {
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
  await changeThenEnd(t, async () => {
    let changedAt;
    const closedAt = await closeApp({ before: async () => (changedAt = await toggleTheme()) });
    return closedAt - changedAt;
  });
  await waitForStats({ Palettes: 1, Gradients: 1, Projects: 0, Favorites: 0 });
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
  assert.equal(snapshot.theme, await rootClass());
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

test("SIGTERM within 100 ms of a change still keeps it", { timeout: 600000 }, async (t) => {
  await changeThenEnd(t, async () => {
    const pid = appPid(home);
    assert.ok(pid, "the app's process");
    const changedAt = await toggleTheme();
    process.kill(pid, "SIGTERM");
    const gap = Date.now() - changedAt;
    await waitForExit(pid);
    await keeper.close();
    return gap;
  });
});

test("locking and unlocking keep the workspace, in memory and on disk", { timeout: 180000 }, async () => {
  const held = await storedSnapshot();
  const counts = { Palettes: held.palettes.length, Gradients: held.gradients.length };
  await waitForStats(counts);
  const before = await storedText();
  await runCommand("action-lock");
  await waitFor(() => count("[data-slot=lock-screen]"), { what: "the lock screen" });
  expectedAudit.push({ type: "storage.lock" }, { type: "storage.lock", detail: "via command palette" });
  assert.equal(await storedText(), before, "nothing is written while locked");

  await app.driver.findElement(By.css("[data-slot=lock-screen] button")).click();
  await waitFor(() => count("[data-module=dashboard]"), { what: "the studio after unlocking" });
  expectedAudit.push({ type: "storage.unlock" });
  await waitForStats(counts);

  // The key after the unlock is the one the stored workspace was written with.
  await runCommand("action-new-gradient");
  const saved = JSON.parse(await nextSave(before));
  assert.equal(saved.salt, JSON.parse(before).salt);
  const snapshot = JSON.parse(decrypt(saved));
  assert.equal(snapshot.gradients.length, counts.Gradients + 1);
  assert.equal(snapshot.palettes.length, counts.Palettes);
});

test("a damaged stored workspace is set aside, not overwritten", { timeout: 180000 }, async () => {
  // A save still on its way would write over the damaged item at close.
  await settledStore();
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

test("the audit log survives every restart and its chain verifies", { timeout: 180000 }, async () => {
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
