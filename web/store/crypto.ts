// The crypto session: one AES-GCM key derived from the storage secret, held in
// memory only, and the envelope format that the workspace and backups share.
import { pageWindow } from "./localStore";
import type { EncryptedEnvelope } from "./types";

export const KDF_ITERATIONS = 210_000;
const SALT_BYTES = 16;
const IV_BYTES = 12;

interface CryptoSession {
  key: CryptoKey;
  salt: Uint8Array<ArrayBuffer>;
}

// Taken once: a web view either has Web Crypto for the whole page or not.
const subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle;
const hasRandomBytes = typeof globalThis.crypto?.getRandomValues === "function";

export function hasWebCrypto(): boolean {
  return subtle !== undefined && hasRandomBytes;
}

let session: CryptoSession | null = null;

export type SessionEvent = "opened" | "closing";
const sessionListeners = new Set<(event: SessionEvent) => void>();

/**
 * Listeners hear "closing" synchronously while the key is still held, so a
 * pending save can still be encrypted, and "opened" after a new key is in place.
 */
export function onSessionChange(listener: (event: SessionEvent) => void): () => void {
  sessionListeners.add(listener);
  return () => sessionListeners.delete(listener);
}

function tell(event: SessionEvent): void {
  for (const listener of sessionListeners) {
    try {
      listener(event);
    } catch (error) {
      console.error("[Quorvel Security] Session listener failed:", error);
    }
  }
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The engine's own Base64 (newer engines have it) is many times faster than
// building a binary string; the fallback below is for engines without it.
interface NativeBase64 {
  toBase64?: (this: Uint8Array) => string;
}
interface NativeBase64Ctor {
  fromBase64?: (text: string) => Uint8Array<ArrayBuffer>;
}
const nativeToBase64 = (Uint8Array.prototype as NativeBase64).toBase64;
const nativeFromBase64 = (Uint8Array as unknown as NativeBase64Ctor).fromBase64;

export function bytesToBase64(bytes: Uint8Array): string {
  if (nativeToBase64) return nativeToBase64.call(bytes);
  let binary = "";
  // Chunked: one call over megabytes overflows the stack; apply is far
  // cheaper than spreading each chunk into an argument list.
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000) as unknown as number[]);
  }
  return btoa(binary);
}

/** Throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  // Like atob, the native decoder skips white space and throws on the rest.
  if (nativeFromBase64) return nativeFromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function randomBytes(count: number): Uint8Array<ArrayBuffer> {
  return globalThis.crypto.getRandomValues(new Uint8Array(count));
}

async function deriveKey(engine: SubtleCrypto, secret: string, salt: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  const baseKey = await engine.importKey("raw", encoder.encode(secret), "PBKDF2", false, ["deriveKey"]);
  return engine.deriveKey(
    { name: "PBKDF2", salt, iterations: KDF_ITERATIONS, hash: "SHA-256" },
    baseKey,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

/** Opens the session, replacing any earlier one only once the new key exists. */
export async function unlockWithSecret(secret: string, salt?: string | null): Promise<void> {
  if (!subtle || !hasRandomBytes) {
    console.warn(
      "[Quorvel Security] Web Crypto API unavailable. Falling back to obfuscated storage. " +
        "Run Pigmora in a modern browser or in the desktop app for full AES-GCM protection.",
    );
    return;
  }
  const saltBytes = salt ? base64ToBytes(salt) : randomBytes(SALT_BYTES);
  openSession(await deriveKey(subtle, secret, saltBytes), saltBytes);
}

function openSession(key: CryptoKey, salt: Uint8Array<ArrayBuffer>): void {
  session = { key, salt };
  tell("opened");
}

/**
 * Opens the session with a key `deriveEnvelopeKey` gave for this salt (Base64),
 * so a key the start-up already derived is not derived again.
 */
export function unlockWithKey(key: CryptoKey, salt: string): void {
  openSession(key, base64ToBytes(salt));
}

/**
 * The key that `secret` gives with an envelope's own salt (Base64), the way
 * a session derives its key; no session is opened or changed. Backups are
 * opened with it, so one made under an earlier salt still opens.
 */
export async function deriveEnvelopeKey(secret: string, salt: string): Promise<CryptoKey> {
  if (!subtle) throw new Error("Web Crypto API unavailable");
  return deriveKey(subtle, secret, base64ToBytes(salt));
}

/** Opens an encrypted envelope with a given key; fails with the platform's error when the key does not fit. */
export async function decryptWithKey(envelope: EncryptedEnvelope, key: CryptoKey): Promise<string> {
  if (!subtle) throw new Error("Web Crypto API unavailable");
  const plain = await subtle.decrypt(
    { name: "AES-GCM", iv: base64ToBytes(envelope.iv) },
    key,
    base64ToBytes(envelope.ciphertext),
  );
  return decoder.decode(plain);
}

export function lockSession(): void {
  if (session) tell("closing");
  session = null;
}

export function isSessionUnlocked(): boolean {
  return session !== null;
}

/** Base64 of the open session's salt, or null. */
export function sessionSalt(): string | null {
  return session ? bytesToBase64(session.salt) : null;
}

// Every envelope, sealed or not, in its stored field order.
function envelopeOf(
  iterations: number,
  salt: string,
  iv: string,
  ciphertext: string,
  brandHash: string,
  createdAt: number,
): EncryptedEnvelope {
  return { v: 1, kdf: "pbkdf2-sha256", iterations, salt, iv, ciphertext, brandHash, createdAt };
}

export function encryptString(plain: string, brandHash: string): Promise<EncryptedEnvelope> {
  return encryptBytes(encoder.encode(plain), brandHash);
}

/** Seals the UTF-8 of a text, as `encryptString` seals the text. */
export async function encryptBytes(plain: Uint8Array<ArrayBuffer>, brandHash: string): Promise<EncryptedEnvelope> {
  // The key is taken now: a save started before a lock still finishes under it.
  const held = session;
  const createdAt = Date.now();
  if (!held || !subtle || !hasRandomBytes) {
    const salt = held ? bytesToBase64(held.salt) : "";
    return envelopeOf(0, salt, "", bytesToBase64(plain), brandHash, createdAt);
  }
  const iv = randomBytes(IV_BYTES);
  const sealed = await subtle.encrypt({ name: "AES-GCM", iv }, held.key, plain);
  return envelopeOf(
    KDF_ITERATIONS,
    bytesToBase64(held.salt),
    bytesToBase64(iv),
    bytesToBase64(new Uint8Array(sealed)),
    brandHash,
    createdAt,
  );
}

const AES_GCM_TAG_BYTES = 16;
const base64Length = (bytes: number): number => 4 * Math.ceil(bytes / 3);

/** Characters of the JSON text of the envelope that `encryptString` seals `plain` into. */
export function sealedEnvelopeLength(plain: string, brandHash: string): number {
  return sealedBytesEnvelopeLength(encoder.encode(plain).length, brandHash);
}

/** Characters of the JSON text of the envelope that `encryptBytes` seals `plainBytes` bytes into. */
export function sealedBytesEnvelopeLength(plainBytes: number, brandHash: string): number {
  const salt = "x".repeat(base64Length(SALT_BYTES));
  const iv = "x".repeat(base64Length(IV_BYTES));
  const shell = JSON.stringify(envelopeOf(KDF_ITERATIONS, salt, iv, "", brandHash, Date.now()));
  return shell.length + base64Length(plainBytes + AES_GCM_TAG_BYTES);
}

export async function decryptString(envelope: EncryptedEnvelope | null | undefined): Promise<string> {
  if (!envelope || envelope.v !== 1) throw new Error("Invalid envelope version");
  if (!envelope.ciphertext) return "";
  if (!subtle || !hasRandomBytes || envelope.iterations === 0) {
    return decoder.decode(base64ToBytes(envelope.ciphertext));
  }
  const held = session;
  if (!held) throw new Error("Session locked — call unlockWithSecret() first");
  return decryptWithKey(envelope, held.key);
}

// The key must not outlive the page.
pageWindow()?.addEventListener("beforeunload", () => lockSession());
