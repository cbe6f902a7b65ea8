// The export centre's import and backup panel in the real app: an encrypted
// backup through the real save dialog, a restore through the real open dialog
// and the page's confirmation, palette files imported; damaged or invalid
// files are refused without a change. One home for the whole file (a fresh
// app when a test lost it); the tests run in order and build on the backup
// the first one writes.
import { test, before, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { By } from "selenium-webdriver";
import {
  answerFileDialog,
  answerFileDialogSurely,
  answerScriptDialog,
  backupPanelButtons,
  backupPanelIdle,
  closeWindow,
  keepApp,
  markToasts,
  newToasts,
  nextToast,
  openModule,
  pressCtrl,
  recordScriptDialogs,
  removeHome,
  runPaletteCommand,
  SCRIPT_DIALOG_TITLE,
  saveIntoFolder,
  scriptDialogTexts,
  sleep,
  storageItems,
  visibleWindows,
  waitFor,
  AUDIT_KEY as AUDIT,
  WORKSPACE_KEY as WORKSPACE,
} from "../harness.mjs";

const SNAPSHOT_KEYS = ["palettes", "gradients", "projects", "brandKits", "history", "settings", "theme", "activeProjectId"];
const ENVELOPE_KEYS = ["v", "kdf", "iterations", "salt", "iv", "ciphertext", "brandHash", "createdAt"];

const keeper = keepApp();
const home = keeper.home;
const backups = join(home.home, "Pigmora-Backups");
const work = join(home.home, "Work");
const secretFile = join(home.data, "com.quorveltech.pigmora/storage-secret");

let app;
let secret;
// Written by the first test, read by the others.
let backup = null;

before(async () => {
  mkdirSync(backups);
  mkdirSync(work);
});

beforeEach(async () => {
  app = await keeper.ensure();
  // The host stores a new key once the page has started its workspace under it.
  secret ??= await waitFor(() => existsSync(secretFile) && readFileSync(secretFile, "utf8").split("\n")[0].trim(), {
    what: "the storage secret file",
    timeout: 15000,
  });
  assert.match(secret, /^[0-9a-f]{64}$/);
});

after(async () => {
  await keeper.stop();
});

async function start() {
  app = await keeper.restart();
}

const $ = (css) => app.driver.findElement(By.css(css));
const count = (css) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);

const openExport = () => openModule(app, "export", "[data-testid=export-center] [data-testid=import-backup-card]");

async function savePalette(name) {
  await openModule(app, "generator", "[data-testid=generator-save]");
  await $("[data-testid=generator-name]").sendKeys(name);
  await markToasts(app);
  await $("[data-testid=generator-save]").click();
  await nextToast(app, `Palette "${name}" saved`);
}

const runCommand = (id) => runPaletteCommand(app, id);

// The palettes as the palette manager shows them, in list order.
async function paletteCards() {
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  // Cards of a list that just changed may still be animating in or out.
  await sleep(400);
  return app.driver.executeScript(`return [...document.querySelectorAll("article[data-testid=palette-card]")].map((c) => ({
    id: c.dataset.paletteId,
    name: c.dataset.paletteName,
    hexes: [...c.querySelectorAll("[data-testid=palette-strip] [data-hex]")].map((s) => s.dataset.hex),
  }));`);
}

const rootClass = () => app.driver.executeScript("return document.documentElement.className");

const cardsOf = (palettes) => palettes.map((p) => ({ id: p.id, name: p.name, hexes: p.colors.map((c) => c.hex) }));

// The record counts of the export centre's source buttons.
async function sourceCounts() {
  return app.driver.executeScript(`const o = {};
    for (const key of ["palette", "gradient", "brandkit"])
      o[key] = Number(document.querySelector("[data-testid=export-source-" + key + "] span:last-child").textContent);
    return o;`);
}

const panelButtons = () => backupPanelButtons(app);
const panelIdle = () => backupPanelIdle(app);

// The store's key: PBKDF2-SHA-256 over the storage secret and the session salt.
async function sessionKey(salt, withSecret = secret) {
  const base = await crypto.subtle.importKey("raw", new TextEncoder().encode(withSecret), "PBKDF2", false, ["deriveKey"]);
  return crypto.subtle.deriveKey(
    { name: "PBKDF2", salt: Buffer.from(salt, "base64"), iterations: 210000, hash: "SHA-256" },
    base,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

async function decrypt(envelope) {
  const plain = await crypto.subtle.decrypt(
    { name: "AES-GCM", iv: Buffer.from(envelope.iv, "base64") },
    await sessionKey(envelope.salt),
    Buffer.from(envelope.ciphertext, "base64"),
  );
  return Buffer.from(plain).toString("utf8");
}

async function stored() {
  const items = await storageItems(app);
  return { workspace: items[WORKSPACE] ?? null, audit: JSON.parse(items[AUDIT] ?? "[]") };
}

const storedSnapshot = async () => JSON.parse(await decrypt(JSON.parse((await stored()).workspace)));

// Waits until the stored workspace holds `check`'s condition (saves follow 400 ms after a change).
async function waitForStored(check, what) {
  let last;
  await waitFor(async () => check((last = await storedSnapshot())), { what }).catch(() =>
    assert.fail(`${what}: stored ${JSON.stringify(last?.palettes?.map((p) => p.name))}`),
  );
  return last;
}

async function auditEntry(type) {
  return waitFor(async () => (await stored()).audit.findLast((e) => e.type === type), { what: `the audit entry ${type}` });
}

// Quiet for longer than a save's delay: no save, toast or dialog is on its way.
const settle = () => sleep(900);

async function noAlert() {
  assert.deepEqual(visibleWindows(app, SCRIPT_DIALOG_TITLE), [], "no confirmation is open");
}

// Answers the open dialog with `path`, again if the chooser missed the keys.
const answerOpen = (path) => answerFileDialogSurely(app, "Open File", path);

// Starts a restore or an import and answers its open dialog with `path`.
async function restoreFrom(path) {
  await markToasts(app);
  await $("[data-testid=restore-backup]").click();
  await answerOpen(path);
}

async function importFrom(path) {
  await markToasts(app);
  await $("[data-testid=import-palette]").click();
  await answerOpen(path);
}

test("a backup lands in ~/Pigmora-Backups under its dated name, sealed with the session key, holding the workspace shown", async () => {
  await savePalette("Harbour");
  await savePalette("Ember Glow");
  await runCommand("action-new-gradient");
  await runCommand("action-new-brandkit");
  const cards = await paletteCards();
  assert.deepEqual(cards.map((c) => c.name), ["Ember Glow", "Harbour"]);
  await openExport();
  assert.deepEqual(await sourceCounts(), { palette: 2, gradient: 1, brandkit: 1 });
  const theme = await rootClass();

  // A cancelled save dialog writes nothing, says nothing and logs nothing.
  await markToasts(app);
  await $("[data-testid=create-backup]").click();
  await answerFileDialog(app, "Save File", null);
  await panelIdle();
  await settle();
  assert.deepEqual(await newToasts(app), []);
  assert.deepEqual(readdirSync(backups), []);
  assert.equal((await stored()).audit.some((e) => e.type === "storage.export"), false);

  const started = Date.now();
  await markToasts(app);
  await $("[data-testid=create-backup]").click();
  // The dialog is up: the panel is busy, all three buttons wait.
  await waitFor(async () => (await panelButtons()).every(Boolean), { what: "the busy panel" });
  await saveIntoFolder(app, "Save File", backups);
  const toast = await waitFor(async () => (await newToasts(app)).find((t) => t.startsWith("Backup saved to ")), { what: "the backup's toast" });
  const finished = Date.now();
  const path = toast.slice("Backup saved to ".length);
  const name = basename(path);
  assert.equal(path, join(backups, name));
  assert.deepEqual(readdirSync(backups), [name], "one file, no temporary one left");
  await panelIdle();

  const text = readFileSync(path, "utf8");
  const file = JSON.parse(text);
  assert.equal(text, JSON.stringify(file, null, 2), "two-space indentation, no trailing line break");
  assert.deepEqual(Object.keys(file), ["magic", "version", "createdAt", "brand", "payload"]);
  assert.equal(file.magic, "QUORVEL-BACKUP");
  assert.equal(file.version, 1);
  assert.ok(file.createdAt >= started && file.createdAt <= finished, `made at ${file.createdAt}`);
  assert.equal(name, `quorvel-backup-${new Date(file.createdAt).toISOString().slice(0, 10)}.quorvel-backup`);

  const envelope = JSON.parse((await stored()).workspace);
  const { payload } = file;
  assert.deepEqual(Object.keys(payload), ENVELOPE_KEYS);
  assert.match(file.brand, /^[0-9a-f]{64}$/);
  assert.equal(file.brand, envelope.brandHash, "the build marker of the stored workspace");
  assert.equal(payload.brandHash, file.brand);
  assert.equal(payload.v, 1);
  assert.equal(payload.kdf, "pbkdf2-sha256");
  assert.equal(payload.iterations, 210000);
  assert.equal(payload.salt, envelope.salt, "the session's salt");
  assert.equal(Buffer.from(payload.salt, "base64").length, 16);
  assert.equal(Buffer.from(payload.iv, "base64").length, 12);
  assert.notEqual(payload.iv, envelope.iv);

  const snapshot = JSON.parse(await decrypt(payload));
  assert.deepEqual(Object.keys(snapshot), SNAPSHOT_KEYS, "no shown module, fields in order");
  assert.deepEqual(cardsOf(snapshot.palettes), cards);
  assert.equal(snapshot.gradients.length, 1);
  assert.equal(snapshot.brandKits.length, 1);
  assert.deepEqual(snapshot.projects, []);
  assert.equal(snapshot.theme, theme);
  assert.deepEqual(snapshot, await storedSnapshot(), "the workspace the store holds");

  const entry = await auditEntry("storage.export");
  assert.equal(entry.detail, `Backup: ${path}`);
  backup = { path, text, file, snapshot, cards };
});

test("a restore through the open dialog brings back the backed-up workspace, and it survives a restart", async () => {
  assert.ok(backup, "the backup of the first test");
  // Change the workspace: one palette goes, another comes, a gradient more, the other theme.
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  await $('article[data-testid=palette-card][data-palette-name="Harbour"] [data-testid=palette-delete]').click();
  await waitFor(() => count("[data-testid=palette-delete-dialog]"), { what: "the delete question" });
  await $("[data-testid=palette-delete-confirm]").click();
  await waitFor(async () => (await count("[data-testid=palette-delete-dialog]")) === 0, { what: "the question to close" });
  // The closing dialog's overlay still takes clicks for a moment.
  await sleep(300);
  await savePalette("Night Shift");
  await runCommand("action-new-gradient");
  await waitFor(async () => (await count("[data-command-palette]")) === 0, { what: "the palette to close" });
  await $('button[aria-label="Toggle theme"]').click();
  assert.notEqual(await rootClass(), backup.snapshot.theme);
  assert.deepEqual((await paletteCards()).map((c) => c.name), ["Night Shift", "Ember Glow"]);
  await openExport();
  assert.deepEqual(await sourceCounts(), { palette: 2, gradient: 2, brandkit: 1 });

  const when = await app.driver.executeScript("return new Date(arguments[0]).toLocaleString()", backup.file.createdAt);
  await recordScriptDialogs(app);
  await restoreFrom(backup.path);
  await answerScriptDialog(app, true);
  assert.deepEqual((await scriptDialogTexts(app)).slice(-1), [
    [`Restore backup from ${when}?`, "This will REPLACE all current data.", "", "Palettes: 2", "Gradients: 1", "Brand Kits: 1", "Projects: 0"].join("\n"),
  ]);
  await nextToast(app, "Backup restored successfully");
  await panelIdle();
  assert.equal(await count("[data-testid=export-center]"), 1, "the export centre stays shown");
  assert.equal(await rootClass(), backup.snapshot.theme);
  assert.deepEqual(await sourceCounts(), { palette: 2, gradient: 1, brandkit: 1 });

  const restored = await waitForStored((s) => s.palettes.length === 2 && s.gradients.length === 1, "the restored workspace saved");
  assert.deepEqual(restored, backup.snapshot);
  const entry = await auditEntry("storage.import");
  assert.equal(entry.detail, `Restored backup from ${new Date(backup.file.createdAt).toISOString()}`);
  assert.deepEqual(await paletteCards(), backup.cards);

  await closeWindow(app);
  await start();
  assert.deepEqual(await paletteCards(), backup.cards);
  await openExport();
  assert.deepEqual(await sourceCounts(), { palette: 2, gradient: 1, brandkit: 1 });
  assert.deepEqual(await storedSnapshot(), backup.snapshot);
});

test("a declined confirmation changes nothing", async () => {
  await savePalette("Kept Change");
  await openExport();
  await settle();
  const before = await storageItems(app);

  await recordScriptDialogs(app);
  await restoreFrom(backup.path);
  await answerScriptDialog(app, false);
  assert.match((await scriptDialogTexts(app)).at(-1), /^Restore backup from .*\?\nThis will REPLACE all current data\./);
  await panelIdle();
  await settle();
  assert.deepEqual(await newToasts(app), []);
  assert.deepEqual(await sourceCounts(), { palette: 3, gradient: 1, brandkit: 1 });
  assert.deepEqual(await storageItems(app), before, "workspace and audit log untouched");
});

// Another backup file built from the real one.
function variant(change) {
  const file = JSON.parse(backup.text);
  change(file);
  return JSON.stringify(file, null, 2);
}

async function sealedElsewhere() {
  // Another installation's secret, under a salt of its own.
  const salt = Buffer.from(crypto.getRandomValues(new Uint8Array(16))).toString("base64");
  const key = await sessionKey(salt, "f".repeat(64));
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const sealed = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(JSON.stringify(backup.snapshot)));
  return variant((f) => {
    f.payload.salt = salt;
    f.payload.iv = Buffer.from(iv).toString("base64");
    f.payload.ciphertext = Buffer.from(sealed).toString("base64");
  });
}

test("damaged backups are refused with the reason and change nothing", async () => {
  const damaged = "Restore failed: Invalid backup file — its encrypted data is damaged";
  const cases = [
    [
      "flipped-byte",
      variant((f) => {
        const sealed = Buffer.from(f.payload.ciphertext, "base64");
        sealed[Math.floor(sealed.length / 2)] ^= 0x01;
        f.payload.ciphertext = sealed.toString("base64");
      }),
      damaged,
    ],
    [
      "other-installation",
      await sealedElsewhere(),
      "Restore failed: Backup was made by another Pigmora installation — backups open only on the installation that made them",
    ],
    ["short-iv", variant((f) => (f.payload.iv = "AAAA")), damaged],
    ["wrong-marker", variant((f) => (f.magic = "QUORVEL-BACKUP-2")), "Restore failed: Invalid backup file — wrong magic marker"],
    ["plain-snapshot", JSON.stringify(backup.snapshot, null, 2), "Restore failed: Invalid backup file — wrong magic marker"],
    ["truncated", backup.text.slice(0, 200), "Restore failed: Invalid backup file — not a valid JSON document"],
    ["version-text", variant((f) => (f.version = "1")), "Restore failed: Unsupported backup version 1 (expected 1)"],
    [
      "other-build",
      variant((f) => (f.brand = f.brand.replace(/^./, (c) => (c === "0" ? "1" : "0")))),
      "Restore failed: Backup is from a different brand build — cannot restore",
    ],
  ];
  await openExport();
  await settle();
  const before = await storageItems(app);
  const counts = await sourceCounts();

  for (const [name, text, message] of cases) {
    const path = join(work, `${name}.quorvel-backup`);
    writeFileSync(path, text);
    await restoreFrom(path);
    const seen = await nextToast(app, message);
    assert.deepEqual(seen, [message], `${name}: one message`);
    await noAlert();
    await panelIdle();
  }
  await settle();
  assert.deepEqual(await sourceCounts(), counts);
  assert.deepEqual(await storageItems(app), before, "workspace and audit log untouched");
});

test("palette files import through the open dialog: the palette JSON export and hand-written ones", async () => {
  // The first palette's JSON, as the export centre writes it.
  await openExport();
  await $("[data-testid=export-source-palette]").click();
  await $("[data-testid=export-format-json]").click();
  const exported = join(home.documents, "Pigmora/kept-change.json");
  mkdirSync(join(home.documents, "Pigmora"), { recursive: true });
  await markToasts(app);
  await $("[data-testid=export-run]").click();
  await answerFileDialog(app, "Save File", exported);
  await nextToast(app, `Saved to ${exported}`);
  const json = JSON.parse(readFileSync(exported, "utf8"));
  assert.equal(json.name, "Kept Change");

  const handWritten = join(work, "hand.json");
  // As some editors save it: a byte-order mark first, text beyond ASCII.
  const handText = JSON.stringify({ name: "Hände — 🎨", colors: [{ hex: "#FF8800" }, { hex: "#0a0b0c", name: "Tinte", rgb: "x" }], note: 1 });
  writeFileSync(handWritten, `\uFEFF${handText}`);
  const empty = join(work, "empty.json");
  writeFileSync(empty, '{"colors":[]}');
  const localDate = await app.driver.executeScript("return new Date().toLocaleDateString()");

  const cases = [
    [exported, "Imported palette: Kept Change", { name: json.name, type: json.type, colors: json.colors.map(({ name, hex }) => ({ name, hex })) }],
    [handWritten, "Imported palette: Hände — 🎨", { name: "Hände — 🎨", type: "custom", colors: [{ hex: "#ff8800" }, { name: "Tinte", hex: "#0a0b0c" }] }],
    [empty, "Imported palette: Untitled", { name: `Imported ${localDate}`, type: "custom", colors: [] }],
  ];
  for (const [path, message, expected] of cases) {
    const previous = await storedSnapshot();
    await importFrom(path);
    await nextToast(app, message);
    await panelIdle();
    const snapshot = await waitForStored((s) => s.palettes.length === previous.palettes.length + 1, `the import of ${path}`);
    const [palette, ...rest] = snapshot.palettes;
    assert.deepEqual(rest, previous.palettes, "the new palette comes first, the others stay");
    assert.deepEqual(
      { name: palette.name, type: palette.type, colors: palette.colors.map(({ name, hex }) => (name === undefined ? { hex } : { name, hex })) },
      expected,
    );
    assert.equal(palette.projectId, null);
    assert.equal(palette.favorite, false);
    assert.ok(palette.colors.every((c) => !("rgb" in c)), "only the token's own fields");
    assert.ok(!previous.palettes.some((p) => p.id === palette.id), "a new id");
    assert.deepEqual(
      { kind: snapshot.history[0].kind, value: snapshot.history[0].value, source: snapshot.history[0].meta?.source },
      { kind: "palette", value: palette.id, source: "import" },
    );
    await waitFor(async () => (await stored()).audit.some((e) => e.type === "palette.create" && e.detail === `Imported: ${palette.id}`), {
      what: "the import's audit entry",
    });
  }
  assert.deepEqual((await paletteCards()).slice(0, 3).map((c) => c.name), [`Imported ${localDate}`, "Hände — 🎨", "Kept Change"]);
});

test("invalid palette files say why and create nothing", async () => {
  const cases = [
    ["not-json.json", "{ colors: [", "Import failed: File is not valid JSON"],
    ["list.json", '[{"hex":"#ff0000"}]', "Invalid palette JSON — expected { colors: [...] }"],
    ["no-colors.json", '{"name":"Nothing"}', "Invalid palette JSON — expected { colors: [...] }"],
    ["no-hex.json", '{"name":"Half","colors":[{"hex":"#ff0000"},{"name":"x"}]}', "Import failed: Color 2 has no hex text"],
    ["null.json", "null", null],
  ];
  await openExport();
  await settle();
  const before = await storageItems(app);
  const counts = await sourceCounts();

  for (const [name, text, message] of cases) {
    const path = join(work, name);
    writeFileSync(path, text);
    await importFrom(path);
    if (message === null) {
      await panelIdle();
      await settle();
      assert.deepEqual(await newToasts(app), [], `${name}: not a word`);
    } else {
      assert.deepEqual(await nextToast(app, message), [message], `${name}: one message`);
      await panelIdle();
    }
  }
  await settle();
  assert.deepEqual(await sourceCounts(), counts);
  assert.deepEqual(await storageItems(app), before, "no palette, history entry or audit entry");
});
