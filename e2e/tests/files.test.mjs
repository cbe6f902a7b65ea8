// File access through the host, in the real app: what the page may write and
// read, what it is refused, and how the real dialogs widen the scope.
// One app for the whole file (a fresh one when a test lost it); the tests run
// in order and build on the folder the first one creates.
import { test, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { answerFileDialogSurely, invokeBytes, keepApp } from "../harness.mjs";

let app;
const keeper = keepApp({ ready: null });
const home = keeper.home;
const pigmora = join(home.documents, "Pigmora");
const forbidden = (path) => ({ error: `forbidden path: ${path}` });

// The page's own file bindings send the path as a URI-encoded header.
const headers = (path) => ({ headers: { path: encodeURIComponent(path), options: "{}" } });
const writeText = (path, text) => invokeBytes(app, "plugin:fs|write_text_file", Buffer.from(text, "utf8"), headers(path));
const writeBytes = (path, bytes) => invokeBytes(app, "plugin:fs|write_file", bytes, headers(path));
const readBytes = (path) => app.invoke("plugin:fs|read_text_file", { path, options: {} });

// Starts a dialog command, answers it, and gives the command's answer.
async function pick(command, title, path, defaultPath) {
  const answer = app.invoke(command, { options: { title, defaultPath } });
  // Answered again if the chooser missed the keys (none of these asks to replace).
  await answerFileDialogSurely(app, title, path);
  return answer;
}

beforeEach(async () => {
  app = await keeper.ensure();
});
after(async () => {
  await keeper.stop();
});

test("the scope's own folders can be created, and folders below them", async () => {
  assert.deepEqual(await app.invoke("plugin:fs|mkdir", { path: pigmora }), { ok: null });
  const deep = join(pigmora, "a/b/c");
  assert.deepEqual(await app.invoke("plugin:fs|mkdir", { path: deep, options: { recursive: true } }), { ok: null });
  assert.deepEqual(await writeText(join(deep, "deep.txt"), "three down"), { ok: null });
  assert.equal(readFileSync(join(deep, "deep.txt"), "utf8"), "three down");

  const backups = join(home.home, "Pigmora-Backups");
  assert.deepEqual(await app.invoke("plugin:fs|mkdir", { path: backups }), { ok: null });
  assert.deepEqual(await writeText(join(backups, "b.quorvel-backup"), "{}"), { ok: null });
  assert.equal(readFileSync(join(backups, "b.quorvel-backup"), "utf8"), "{}");
});

test("text and binary files written from the page arrive byte-exact and read back", async () => {
  const text = 'Palette "Dusk" — #1e1b4b, Ünïcödé ✓ 🎨\r\nsecond line\n\u0000end';
  const textFile = join(pigmora, "palette.txt");
  assert.deepEqual(await writeText(textFile, text), { ok: null });
  assert.deepEqual(readFileSync(textFile), Buffer.from(text, "utf8"));
  assert.deepEqual(await readBytes(textFile), { ok: Array.from(Buffer.from(text, "utf8")) });

  const everyByte = Buffer.from(Array.from({ length: 512 }, (_, i) => (i * 7) % 256));
  const binFile = join(pigmora, "swatches.bin");
  assert.deepEqual(await writeBytes(binFile, everyByte), { ok: null });
  assert.deepEqual(readFileSync(binFile), everyByte);

  // About 1 MiB, an odd length so the last Base64 group is padded.
  const large = randomBytes(1024 * 1024 + 1);
  const largeFile = join(pigmora, "a/large.bin");
  assert.deepEqual(await writeBytes(largeFile, large), { ok: null });
  assert.ok(readFileSync(largeFile).equals(large), "1 MiB file differs");
  // Read back whole; compared by digest to keep the answer small.
  const digest = await app.driver.executeAsyncScript(
    `const [path, done] = arguments;
     window.hostBridge.invoke("plugin:fs|read_text_file", { path, options: {} })
       .then((b) => crypto.subtle.digest("SHA-256", b))
       .then((d) => done(Array.from(new Uint8Array(d), (x) => x.toString(16).padStart(2, "0")).join("")), (e) => done(String(e)));`,
    largeFile,
  );
  assert.equal(digest, createHash("sha256").update(large).digest("hex"));

  // An empty write replaces the file with nothing.
  assert.deepEqual(await writeBytes(binFile, Buffer.alloc(0)), { ok: null });
  assert.equal(readFileSync(binFile).length, 0);
});

test("names that need encoding, and writes in parallel, each land in their own file", async () => {
  const odd = join(pigmora, "Dusk 100% #1 — ü+&=?.json");
  assert.deepEqual(await writeText(odd, "odd"), { ok: null });
  assert.equal(readFileSync(odd, "utf8"), "odd");

  const names = Array.from({ length: 16 }, (_, i) => join(pigmora, `batch-${i}.bin`));
  const contents = names.map(() => randomBytes(4096));
  const answers = await app.driver.executeAsyncScript(
    `const [names, contents, done] = arguments;
     const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
     Promise.all(names.map((path, i) => window.hostBridge.invoke("plugin:fs|write_file", bytes(contents[i]),
       { headers: { path: encodeURIComponent(path), options: "{}" } }).then((v) => v, (e) => String(e))))
       .then(done);`,
    names,
    contents.map((c) => c.toString("base64")),
  );
  assert.deepEqual(answers, names.map(() => null));
  names.forEach((name, i) => assert.ok(readFileSync(name).equals(contents[i]), name));
});

test("paths outside the six folders are refused with the exact text", async () => {
  const inDocuments = join(home.documents, "palette.txt");
  assert.deepEqual(await writeText(inDocuments, "no"), forbidden(inDocuments));
  assert.equal(existsSync(inDocuments), false);

  // Climbing out of the scope by name is no way around it.
  const climbed = `${pigmora}/../palette.txt`;
  assert.deepEqual(await writeBytes(climbed, Buffer.from("no")), forbidden(climbed));
  assert.equal(existsSync(inDocuments), false);

  // A look-alike sibling folder is not the scope folder.
  mkdirSync(join(home.documents, "Pigmora-old"));
  const lookAlike = join(home.documents, "Pigmora-old/x.txt");
  assert.deepEqual(await writeText(lookAlike, "no"), forbidden(lookAlike));
  // Names are compared as written: another case is another folder.
  const otherCase = join(home.documents, "PIGMORA/x.txt");
  assert.deepEqual(await writeText(otherCase, "no"), forbidden(otherCase));
  assert.deepEqual(await readBytes(join(home.home, ".bashrc")), forbidden(join(home.home, ".bashrc")));
});

test("links inside Downloads that point outside are refused", async () => {
  const outside = join(home.home, "outside");
  mkdirSync(outside);
  writeFileSync(join(outside, "secret.txt"), "secret");
  symlinkSync(outside, join(home.downloads, "out"));
  symlinkSync(join(outside, "secret.txt"), join(home.downloads, "secret-link.txt"));
  symlinkSync(join(outside, "planted.txt"), join(home.downloads, "dangling.txt"));

  const throughFolder = join(home.downloads, "out/new.txt");
  assert.deepEqual(await writeText(throughFolder, "no"), forbidden(throughFolder));
  assert.equal(existsSync(join(outside, "new.txt")), false);

  const fileLink = join(home.downloads, "secret-link.txt");
  assert.deepEqual(await readBytes(fileLink), forbidden(fileLink));
  assert.deepEqual(await writeText(fileLink, "overwritten"), forbidden(fileLink));
  assert.equal(readFileSync(join(outside, "secret.txt"), "utf8"), "secret");

  // Writing through a dangling link would create its target outside.
  const dangling = join(home.downloads, "dangling.txt");
  assert.deepEqual(await writeText(dangling, "no"), forbidden(dangling));
  assert.equal(existsSync(join(outside, "planted.txt")), false);

  // A plain file in Downloads is fine.
  assert.deepEqual(await writeText(join(home.downloads, "export.css"), ":root{}"), { ok: null });
  assert.equal(readFileSync(join(home.downloads, "export.css"), "utf8"), ":root{}");
});

test("the access test refuses unlisted commands and ends unregistered services", async () => {
  assert.deepEqual(await app.invoke("plugin:dialog|message", { message: "hi" }), {
    error: "Command plugin:dialog|message not allowed by ACL",
  });
  assert.deepEqual(await app.invoke("plugin:tray|new", {}), { error: "plugin tray not found" });
  // Inside the scope, and still refused: reading folders is not allowed at all.
  assert.deepEqual(await app.invoke("plugin:fs|read_dir", { path: pigmora }), {
    error: "Command plugin:fs|read_dir not allowed by ACL",
  });
  assert.deepEqual(await app.invoke("plugin:fs|remove", { path: join(pigmora, "palette.txt") }), {
    error: "Command plugin:fs|remove not allowed by ACL",
  });
  assert.equal(existsSync(join(pigmora, "palette.txt")), true);
});

test("a file picked in the save dialog can be written, its siblings cannot", async () => {
  const elsewhere = join(home.home, "Work/brand");
  mkdirSync(elsewhere, { recursive: true });
  const picked = join(elsewhere, "brand-kit.json");
  assert.deepEqual(await writeText(picked, "{}"), forbidden(picked));

  assert.deepEqual(await pick("plugin:dialog|save", "Export brand kit", picked, join(elsewhere, "proposed.json")), {
    ok: picked,
  });
  const json = '{\n  "name": "Brand"\n}';
  assert.deepEqual(await writeText(picked, json), { ok: null });
  assert.equal(readFileSync(picked, "utf8"), json);
  assert.deepEqual(await readBytes(picked), { ok: Array.from(Buffer.from(json)) });

  const sibling = join(elsewhere, "other.json");
  assert.deepEqual(await writeText(sibling, "{}"), forbidden(sibling));
  assert.deepEqual(await writeText(join(elsewhere, "proposed.json"), "{}"), forbidden(join(elsewhere, "proposed.json")));
  assert.equal(existsSync(sibling), false);
});

test("a file picked in the open dialog can be read", async () => {
  const file = join(home.home, "Work/import.json");
  writeFileSync(file, '{"colors":[{"hex":"#ff0000"}]}');
  assert.deepEqual(await readBytes(file), forbidden(file));
  assert.deepEqual(await pick("plugin:dialog|open", "Import palette", file), { ok: file });
  assert.deepEqual(await readBytes(file), { ok: Array.from(readFileSync(file)) });
});

test("a cancelled dialog answers null and adds nothing", async () => {
  const proposed = join(home.documents, "cancelled.json");
  assert.deepEqual(await pick("plugin:dialog|save", "Save backup", null, proposed), { ok: null });
  assert.deepEqual(await writeText(proposed, "{}"), forbidden(proposed));
  assert.equal(existsSync(proposed), false);
});
