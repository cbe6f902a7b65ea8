// A Map-backed localStorage for Node tests, with an optional size limit so
// "storage full" can be played out.
export class MemoryStorage implements Storage {
  private items = new Map<string, string>();

  /** Total characters of keys and values allowed; Infinity by default. */
  quota = Infinity;

  get length(): number {
    return this.items.size;
  }

  clear(): void {
    this.items.clear();
  }

  getItem(key: string): string | null {
    return this.items.get(String(key)) ?? null;
  }

  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.items.delete(String(key));
  }

  setItem(key: string, value: string): void {
    const k = String(key);
    const v = String(value);
    let used = k.length + v.length;
    for (const [other, text] of this.items) {
      if (other !== k) used += other.length + text.length;
    }
    if (used > this.quota) {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    this.items.set(k, v);
  }

  keys(): string[] {
    return [...this.items.keys()];
  }
}

/** Installs a fresh MemoryStorage as globalThis.localStorage and returns it. */
export function installMemoryStorage(): MemoryStorage {
  const storage = new MemoryStorage();
  Object.defineProperty(globalThis, "localStorage", {
    value: storage,
    configurable: true,
    writable: true,
  });
  return storage;
}
