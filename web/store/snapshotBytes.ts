// The UTF-8 of JSON.stringify(snapshot), put together from each record's own
// bytes. Records are replaced on every change, never edited in place, so the
// bytes of a record kept from an earlier save are still its bytes: a save
// after one edit encodes that record alone, not the whole workspace again.
const encoder = new TextEncoder();
const recordBytes = new WeakMap<object, Uint8Array>();

const OPEN_ARRAY = encoder.encode("[");
const CLOSE_ARRAY = encoder.encode("]");
const COMMA = encoder.encode(",");
const OPEN_OBJECT = encoder.encode("{");
const CLOSE_OBJECT = encoder.encode("}");

function encodeJson(value: unknown): Uint8Array {
  // JSON.stringify answers undefined where an array holds null instead.
  return encoder.encode(JSON.stringify(value) ?? "null");
}

function bytesOfItem(item: unknown): Uint8Array {
  if (item === null || typeof item !== "object") return encodeJson(item);
  let bytes = recordBytes.get(item);
  if (!bytes) {
    bytes = encodeJson(item);
    recordBytes.set(item, bytes);
  }
  return bytes;
}

// The pieces whose concatenation is the snapshot's UTF-8.
function snapshotParts(snapshot: object): Uint8Array[] {
  const parts: Uint8Array[] = [OPEN_OBJECT];
  let first = true;
  for (const [key, value] of Object.entries(snapshot)) {
    // Left out by JSON.stringify: no key at all.
    if (value === undefined || typeof value === "function" || typeof value === "symbol") continue;
    if (!first) parts.push(COMMA);
    first = false;
    parts.push(encoder.encode(`${JSON.stringify(key)}:`));
    if (Array.isArray(value)) {
      parts.push(OPEN_ARRAY);
      // Indexed, not forEach: a hole is written as null, as JSON.stringify does.
      for (let i = 0; i < value.length; i++) {
        if (i > 0) parts.push(COMMA);
        parts.push(bytesOfItem(value[i]));
      }
      parts.push(CLOSE_ARRAY);
    } else {
      parts.push(encodeJson(value));
    }
  }
  parts.push(CLOSE_OBJECT);
  return parts;
}

/** Bytes equal to `new TextEncoder().encode(JSON.stringify(snapshot))`. */
export function snapshotBytes(snapshot: object): Uint8Array<ArrayBuffer> {
  const parts = snapshotParts(snapshot);
  let length = 0;
  for (const part of parts) length += part.length;
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/** The length of `snapshotBytes(snapshot)`, without putting the bytes together. */
export function snapshotByteLength(snapshot: object): number {
  let length = 0;
  for (const part of snapshotParts(snapshot)) length += part.length;
  return length;
}
