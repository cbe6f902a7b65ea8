// The stored format read and written by an independent implementation of
// PBKDF2-SHA-256 and AES-256-GCM (Python's cryptography package).
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { BUILD_MARKER } from "./brand";
import { decryptString, encryptString, lockSession, unlockWithSecret } from "./crypto";

const PYTHON = "/usr/bin/python3";
const SCRIPT = fileURLToPath(new URL("./tools/envelope_check.py", import.meta.url));
const SECRET = "0f".repeat(32);
const PLAIN = JSON.stringify({ palettes: [{ name: "Grüße 🎨", colors: [] }], theme: "dark" });

const available = spawnSync(PYTHON, ["-c", "import cryptography"]).status === 0;
if (!available) {
  console.warn(`Skipping the independent format check: ${PYTHON} cannot import the cryptography module (Debian package python3-cryptography).`);
}

// Each case starts Python, which derives the key anew (210,000 PBKDF2 rounds):
// a second on a quiet machine, many on a busy one.
describe.skipIf(!available)("the envelope, checked independently", { timeout: 120_000 }, () => {
  let dir: string;
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "pigmora-envelope-"));
  });
  afterAll(() => {
    rmSync(dir, { recursive: true, force: true });
    lockSession();
  });

  const run = (...args: string[]): string => execFileSync(PYTHON, [SCRIPT, ...args], { encoding: "utf-8" });

  it("decrypts what the page wrote", async () => {
    await unlockWithSecret(SECRET);
    const file = join(dir, "envelope.json");
    writeFileSync(file, JSON.stringify(await encryptString(PLAIN, BUILD_MARKER)));
    expect(run("decrypt", file, SECRET)).toBe(PLAIN);
  });

  it("refuses it under another secret", async () => {
    await unlockWithSecret(SECRET);
    const file = join(dir, "other.json");
    writeFileSync(file, JSON.stringify(await encryptString(PLAIN, BUILD_MARKER)));
    const result = spawnSync(PYTHON, [SCRIPT, "decrypt", file, "ff".repeat(32)], { encoding: "utf-8" });
    expect(result.status).not.toBe(0);
  });

  it("reads the unencrypted form", async () => {
    lockSession();
    const file = join(dir, "plain.json");
    writeFileSync(file, JSON.stringify(await encryptString(PLAIN, BUILD_MARKER)));
    expect(run("decrypt", file, SECRET)).toBe(PLAIN);
  });

  it("the page opens an envelope the script made, given the same secret and salt", async () => {
    const file = join(dir, "plain.txt");
    writeFileSync(file, PLAIN);
    const envelope = JSON.parse(run("encrypt", file, SECRET, BUILD_MARKER));
    await unlockWithSecret(SECRET, envelope.salt);
    expect(await decryptString(envelope)).toBe(PLAIN);
  });
});
