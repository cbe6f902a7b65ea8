import {
  KDF_ITERATIONS,
  base64ToBytes,
  bytesToBase64,
  decryptString,
  encryptString,
  isSessionUnlocked,
  lockSession,
  sessionSalt,
  unlockWithSecret,
} from "./crypto";
import type { EncryptedEnvelope } from "./types";

const SECRET = "a".repeat(64);
const MARKER = "f".repeat(64);
const TEXT = '{"palettes":[],"note":"Grüße 🎨"}';

beforeEach(() => lockSession());

describe("the encrypted envelope", () => {
  it("has its members in order, with a 16-byte salt and a 12-byte vector", async () => {
    await unlockWithSecret(SECRET);
    const envelope = await encryptString(TEXT, MARKER);
    expect(Object.keys(envelope)).toEqual([
      "v", "kdf", "iterations", "salt", "iv", "ciphertext", "brandHash", "createdAt",
    ]);
    expect(envelope).toMatchObject({ v: 1, kdf: "pbkdf2-sha256", iterations: 210000, brandHash: MARKER });
    expect(KDF_ITERATIONS).toBe(210000);
    expect(envelope.salt).toHaveLength(24);
    expect(base64ToBytes(envelope.salt)).toHaveLength(16);
    expect(envelope.iv).toHaveLength(16);
    expect(base64ToBytes(envelope.iv)).toHaveLength(12);
    // AES-GCM output: the text's bytes plus the 16-byte tag.
    expect(base64ToBytes(envelope.ciphertext)).toHaveLength(new TextEncoder().encode(TEXT).length + 16);
    expect(envelope.salt).toBe(sessionSalt());
    expect(await decryptString(envelope)).toBe(TEXT);
  });

  it("two encryptions of one text differ in iv and ciphertext only", async () => {
    await unlockWithSecret(SECRET);
    const a = await encryptString(TEXT, MARKER);
    const b = await encryptString(TEXT, MARKER);
    expect(a.iv).not.toBe(b.iv);
    expect(a.ciphertext).not.toBe(b.ciphertext);
    const rest = ({ iv, ciphertext, createdAt, ...others }: EncryptedEnvelope) => others;
    expect(rest(a)).toEqual(rest(b));
  });

  it("the same secret and salt give the same key", async () => {
    await unlockWithSecret(SECRET);
    const envelope = await encryptString(TEXT, MARKER);
    lockSession();
    await unlockWithSecret(SECRET, envelope.salt);
    expect(await decryptString(envelope)).toBe(TEXT);
  });
});

describe("the unencrypted form", () => {
  it("is written without a session and read back without one", async () => {
    const envelope = await encryptString(TEXT, MARKER);
    expect(envelope).toMatchObject({ v: 1, kdf: "pbkdf2-sha256", iterations: 0, salt: "", iv: "", brandHash: MARKER });
    expect(new TextDecoder().decode(base64ToBytes(envelope.ciphertext))).toBe(TEXT);
    expect(await decryptString(envelope)).toBe(TEXT);
  });
});

describe("decryptString failures", () => {
  async function sealed(): Promise<EncryptedEnvelope> {
    await unlockWithSecret(SECRET);
    return encryptString(TEXT, MARKER);
  }

  it.each([
    ["version 2", { v: 2 }],
    ["no envelope", null],
  ])("refuses %s", async (_name, envelope) => {
    await expect(
      decryptString(envelope === null ? null : ({ ...(await sealed()), ...envelope } as never)),
    ).rejects.toThrow("Invalid envelope version");
  });

  it("gives the empty text for an empty ciphertext", async () => {
    expect(await decryptString({ ...(await sealed()), ciphertext: "" })).toBe("");
  });

  it("needs a session for the encrypted form", async () => {
    const envelope = await sealed();
    lockSession();
    expect(isSessionUnlocked()).toBe(false);
    await expect(decryptString(envelope)).rejects.toThrow(
      "Session locked — call unlockWithSecret() first",
    );
  });

  it.each<[string, (e: EncryptedEnvelope) => Promise<EncryptedEnvelope>]>([
    ["another salt with the same secret", async (e) => {
      await unlockWithSecret(SECRET);
      return e;
    }],
    ["another secret with the same salt", async (e) => {
      await unlockWithSecret("b".repeat(64), e.salt);
      return e;
    }],
    ["a changed ciphertext byte", async (e) => {
      const bytes = base64ToBytes(e.ciphertext);
      bytes[3] = bytes[3]! ^ 1;
      return { ...e, ciphertext: bytesToBase64(bytes) };
    }],
    ["another iv", async (e) => ({ ...e, iv: bytesToBase64(new Uint8Array(12)) })],
  ])("fails with %s", async (_name, change) => {
    const envelope = await change(await sealed());
    await expect(decryptString(envelope)).rejects.toThrow();
  });

  it("ignores the envelope's own salt", async () => {
    const envelope = await sealed();
    expect(await decryptString({ ...envelope, salt: "AAAAAAAAAAAAAAAAAAAAAA==" })).toBe(TEXT);
  });
});

describe("unlockWithSecret", () => {
  it("keeps the earlier session when the salt is not Base64", async () => {
    await unlockWithSecret(SECRET);
    const salt = sessionSalt();
    await expect(unlockWithSecret(SECRET, "not base64!")).rejects.toThrow();
    expect(isSessionUnlocked()).toBe(true);
    expect(sessionSalt()).toBe(salt);
  });

  it("draws a fresh salt when given none or an empty one", async () => {
    await unlockWithSecret(SECRET, "");
    const first = sessionSalt();
    await unlockWithSecret(SECRET);
    expect(sessionSalt()).not.toBe(first);
  });
});

describe("Base64", () => {
  it("round-trips large byte arrays", () => {
    const bytes = new Uint8Array(200_000).map((_, i) => (i * 7) & 255);
    const text = bytesToBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString("base64"));
    expect(Buffer.from(base64ToBytes(text)).equals(Buffer.from(bytes))).toBe(true);
  });
});
