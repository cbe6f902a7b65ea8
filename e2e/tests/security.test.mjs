// The security center in the real app: the encryption and auto-lock lines,
// the idle counter, the audit log as stored (newest 50, chain check, a
// tampered entry caught), "Lock now" and the entries it leaves, and clearing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { By } from "selenium-webdriver";
import { AUDIT_KEY, clickOn, countOf, js, appPerTest, markToasts, nextToast, openModule, storageItems, waitFor } from "../harness.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "security", "[data-testid=security-screen] [data-testid=security-audit]");
const rows = () =>
  js(app, `return [...document.querySelectorAll("[data-testid=status-row]")].map((r) => [r.dataset.label, r.querySelector("[data-slot=status-value]").textContent, r.querySelector("[data-mark]")?.dataset.mark ?? null])`);
const shownSeqs = () => js(app, `return [...document.querySelectorAll("[data-testid=audit-entry]")].map((e) => Number(e.dataset.seq))`);
const chain = () => js(app, `return document.querySelector("[data-testid=security-chain]")?.textContent.trim() ?? null`);
const storedLog = async () => JSON.parse((await storageItems(app))[AUDIT_KEY] ?? "[]");
const idle = async () => {
  const text = (await rows()).find(([label]) => label === "Idle time")[1];
  const [, m, s] = text.match(/^(\d+)m (\d+)s$/);
  return Number(m) * 60 + Number(s);
};

// A valid chain of `n` entries, as the store writes them.
function chainOf(n) {
  let prev = "0".repeat(64);
  const now = Date.now();
  return Array.from({ length: n }, (_, i) => {
    const e = { seq: i + 1, ts: now - (n - i) * 1000, type: "palette.create", detail: `pal_seeded${i + 1}`, prevHash: prev };
    e.hash = createHash("sha256").update([e.seq, e.ts, e.type, e.detail, e.prevHash].join("|"), "utf8").digest("hex");
    prev = e.hash;
    return e;
  });
}

test("the encryption and auto-lock lines, and an idle counter that falls back when the pointer moves", async () => {
  await open();
  const lines = await rows();
  assert.deepEqual(lines.filter(([label]) => label !== "Idle time" && label !== "Timeout" && label !== "Status"), [
    ["Algorithm", "AES-GCM 256-bit", "ok"],
    ["KDF", "PBKDF2-SHA256 (210k iter.)", "ok"],
    ["Key source", "Storage secret", "ok"],
    ["Session", "Unlocked", "ok"],
    ["Brand binding", "SHA-256 envelope tag", "ok"],
  ]);
  // Auto-lock is off by default ("Never"), so nothing is being monitored.
  assert.deepEqual(lines.find(([l]) => l === "Status"), ["Status", "Disabled", "not-ok"]);
  assert.deepEqual(lines.find(([l]) => l === "Timeout"), ["Timeout", "Never (manual only)", "not-ok"]);
  assert.equal(lines.find(([l]) => l === "Idle time")[2], null);
  const footer = await $("[data-testid=security-footer]").then((e) => e.getText());
  for (const part of ["Quorvel Tech LTD", "Pigmora v11.0.0", "QUORVEL-PGM-11.0.0-20260703", "© 2026 Quorvel Tech LTD. All rights reserved.", "support@quorveltech.com", "quorveltech.com"]) {
    assert.ok(footer.includes(part), `footer: ${part}`);
  }

  // The counter counts while nothing happens, and starts again on a move.
  await waitFor(async () => (await idle()) >= 3, { what: "three idle seconds" });
  const before = await idle();
  await app.driver.actions().move({ x: 300, y: 300 }).move({ x: 320, y: 310 }).perform();
  await waitFor(async () => (await idle()) < before && (await idle()) <= 2, { what: "the idle counter back near 0" });
});

test("the audit log shows the newest 50 stored entries with the chain check; a tampered entry breaks it", async () => {
  await open();
  await js(app, "localStorage.setItem(arguments[0], arguments[1])", AUDIT_KEY, JSON.stringify(chainOf(60)));
  await clickOn(app, "[data-testid=security-refresh]");
  await waitFor(async () => (await shownSeqs())[0] === 60, { what: "the seeded log" });
  assert.deepEqual(await shownSeqs(), Array.from({ length: 50 }, (_, i) => 60 - i));
  await waitFor(async () => (await chain()) === "CHAIN OK", { what: "CHAIN OK" });
  const row = await js(app, `return [...document.querySelector("[data-testid=audit-entry]").children].map((c) => c.textContent)`);
  assert.deepEqual([row[0], row[2], row[3]], ["#60", "palette.create", "pal_seeded60"]);

  const tampered = chainOf(60).map((e) => (e.seq === 30 ? { ...e, detail: "edited" } : e));
  await js(app, "localStorage.setItem(arguments[0], arguments[1])", AUDIT_KEY, JSON.stringify(tampered));
  await clickOn(app, "[data-testid=security-refresh]");
  await waitFor(async () => (await chain()) === "CHAIN BROKEN", { what: "CHAIN BROKEN" });

  // Clearing (after the question, where there is one) leaves a log that checks again.
  const old = new Set(tampered.map((e) => e.hash));
  await markToasts(app);
  await clickOn(app, "[data-testid=security-clear]");
  await waitFor(async () => (await countOf(app, "[data-testid=security-clear-dialog]")) > 0 || (await shownSeqs())[0] !== 60, { what: "the question or the cleared list" });
  if (await countOf(app, "[data-testid=security-clear-dialog]")) await clickOn(app, "[data-testid=security-clear-confirm]");
  await nextToast(app, "Audit log cleared");
  await waitFor(async () => (await chain()) === "CHAIN OK", { what: "CHAIN OK after the clear" });
  assert.ok((await storedLog()).every((e) => !old.has(e.hash)), "no old entry left");
  assert.ok((await shownSeqs()).every((seq) => seq < 30), "the list starts anew");
});

test('"Lock now" locks the studio; after unlocking the first refresh lists the lock and the unlock', async () => {
  for (const button of ["security-encryption-lock", "security-autolock-lock"]) {
    await open();
    const before = (await storedLog()).length;
    await clickOn(app, `[data-testid=${button}]`);
    await waitFor(() => countOf(app, "[data-slot=lock-screen]"), { what: `the lock screen from ${button}` });
    await clickOn(app, "[data-slot=lock-screen] button");
    await waitFor(() => countOf(app, "[data-testid=security-screen] [data-testid=security-audit]"), { what: "the security center after unlocking" });
    const log = await waitFor(async () => {
      const l = await storedLog();
      return l.length >= before + 2 ? l : null;
    }, { what: "the lock and unlock entries" });
    const types = log.slice(before).map((e) => e.type);
    assert.ok(types.includes("storage.lock") && types.at(-1) === "storage.unlock", JSON.stringify(types));
    await waitFor(async () => (await shownSeqs())[0] === log.at(-1).seq, { what: "the unlock at the top of the list" });
    assert.equal((await rows()).find(([l]) => l === "Session")[1], "Unlocked");
  }
});
