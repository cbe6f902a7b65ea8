// Loads the store's modules anew, as a page load would: fresh studio state,
// no crypto session, auto-save off. Storage is whatever globalThis holds.
export async function freshModules() {
  const { vi } = await import("vitest");
  vi.resetModules();
  const [studio, crypto, persistence, secret, security, audit, brand] = await Promise.all([
    import("../studio"),
    import("../crypto"),
    import("../persistence"),
    import("../secret"),
    import("../security"),
    import("../audit"),
    import("../brand"),
  ]);
  return { studio, crypto, persistence, secret, security, audit, brand };
}

export type Modules = Awaited<ReturnType<typeof freshModules>>;
