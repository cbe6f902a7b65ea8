// Append-only, hash-chained log of notable actions. Kept in clear beside the
// workspace; the chain shows later edits or removals, it is not a signature.
import { pageStorage } from "./localStore";
import { sha256Async } from "./sha256";
import type { AuditCheckResult, AuditEntry } from "./types";

export const AUDIT_LOG_KEY = "quorvel-audit-log-v1";
export const AUDIT_GENESIS = "0".repeat(64);
const MAX_ENTRIES = 1000;

function readLog(): AuditEntry[] {
  const text = pageStorage()?.getItem(AUDIT_LOG_KEY);
  if (text == null) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as AuditEntry[]) : [];
  } catch {
    return [];
  }
}

function hashInput(entry: Omit<AuditEntry, "hash">): string {
  return [entry.seq, entry.ts, entry.type, entry.detail ?? "", entry.prevHash].join("|");
}

// Bumped by a clear, so an append that read the log before it chains onto
// the cleared log instead of writing the old entries back.
let generation = 0;

async function append(type: string, detail: string | undefined): Promise<void> {
  const readAt = generation;
  const log = readLog();
  const newest = log[log.length - 1];
  const seq = newest ? Number(newest.seq) + 1 : 1;
  const prevHash = newest ? String(newest.hash) : AUDIT_GENESIS;
  const ts = Date.now();
  const base = detail === undefined ? { seq, ts, type } : { seq, ts, type, detail };
  const unhashed = { ...base, prevHash };
  const entry: AuditEntry = { ...unhashed, hash: await sha256Async(hashInput(unhashed)) };
  if (readAt !== generation) return append(type, detail);
  log.push(entry);
  const kept = log.length > MAX_ENTRIES ? log.slice(log.length - MAX_ENTRIES) : log;
  const storage = pageStorage();
  if (!storage) throw new Error("Local storage is unavailable");
  storage.setItem(AUDIT_LOG_KEY, JSON.stringify(kept));
}

// Appends wait for their digest between reading and writing the log, so they
// run one at a time in call order; otherwise two would chain to the same entry.
let queue: Promise<void> = Promise.resolve();

/** Appends one entry; resolves once written, fails when storage refuses it. */
export function recordAudit(type: string, detail?: string): Promise<void> {
  const run = queue.then(() => append(type, detail));
  queue = run.catch(() => undefined);
  return run;
}

/** Resolves once every append asked for so far has been written or failed. */
export function auditSettled(): Promise<void> {
  return queue;
}

/** The newest `limit` entries, newest first. */
export function getAuditLog(limit = 100): AuditEntry[] {
  const n = Math.max(1, Math.floor(limit));
  return readLog().slice(-n).reverse();
}

export async function verifyAuditChain(): Promise<AuditCheckResult> {
  const log = readLog();
  if (log.length === 0) return { ok: true };
  const oldest = log[0];
  let running = isEntry(oldest) ? (oldest.seq === 1 ? AUDIT_GENESIS : oldest.prevHash) : undefined;
  for (const [index, entry] of log.entries()) {
    if (!isEntry(entry) || entry.prevHash !== running) {
      // A damaged record may have no usable number: fall back to its place.
      const number = Number(isEntry(entry) ? entry.seq : NaN);
      const seq = Number.isFinite(number) ? number : index + 1;
      return { ok: false, brokenAt: seq, error: `Chain broken at entry #${seq}` };
    }
    if ((await sha256Async(hashInput(entry))) !== entry.hash) {
      return { ok: false, brokenAt: entry.seq, error: `Hash mismatch at entry #${entry.seq}` };
    }
    running = entry.hash;
  }
  return { ok: true };
}

function isEntry(value: unknown): value is AuditEntry {
  return value !== null && typeof value === "object";
}

/** Removes the log; the next append starts a new chain at seq 1. */
export function clearAuditLog(): void {
  generation += 1;
  pageStorage()?.removeItem(AUDIT_LOG_KEY);
}
