import { BRAND } from "@/store";

/** "err_", the clock in base 36, "_", up to six random base-36 characters. */
export function makeErrorId(now: number = Date.now(), random: number = Math.random()): string {
  return `err_${now.toString(36)}_${random.toString(36).slice(2, 8)}`;
}

export interface ThrownDetails {
  message: string;
  stack: string | null;
}

function safeText(value: unknown): string {
  try {
    if (typeof value === "object" && value !== null) {
      const json = JSON.stringify(value);
      if (json !== undefined && json !== "{}") return json;
    }
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** Message and stack of anything a component may throw, not only errors. */
export function describeThrown(value: unknown): ThrownDetails {
  // Duck-typed, so errors from another realm count as errors too.
  if (typeof value === "object" && value !== null && typeof (value as Error).message === "string") {
    const { message, stack } = value as Error;
    return { message, stack: typeof stack === "string" && stack !== "" ? stack : null };
  }
  if (typeof value === "string") return { message: value, stack: null };
  return { message: `Non-error value thrown: ${safeText(value)}`, stack: null };
}

export interface CrashReportInput {
  errorId: string;
  error: unknown;
  componentStack: string | null | undefined;
  /** Time of copying. */
  now?: Date;
  userAgent?: string | null;
}

/** The plain-text report that "Copy crash report" puts on the clipboard. */
export function buildCrashReport({
  errorId,
  error,
  componentStack,
  now = new Date(),
  userAgent,
}: CrashReportInput): string {
  const { message, stack } = describeThrown(error);
  const lines = [
    `${BRAND.product} — Crash Report`,
    "=".repeat(32),
    `Build: ${BRAND.buildId}`,
    `Version: ${BRAND.version}`,
    `Error ID: ${errorId}`,
    `Timestamp: ${now.toISOString()}`,
    `User Agent: ${userAgent || "unknown"}`,
    "",
    `Error: ${message}`,
    "Stack:",
    stack || "(no stack)",
    "",
    "Component Stack:",
    // React starts the component stack with a line break.
    componentStack?.replace(/^\n+/, "").trimEnd() || "(no component stack)",
  ];
  return lines.map((line) => `${line}\n`).join("");
}
