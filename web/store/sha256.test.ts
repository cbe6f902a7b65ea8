import { createHash as nodeHash } from "node:crypto";
import { createHash, sha256Async, utf8Bytes } from "./sha256";

describe("createHash", () => {
  it("gives FIPS 180-4's digest of 'abc' when fed in pieces", () => {
    expect(createHash("sha256").update("a").update("bc").digest("hex")).toBe(
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    );
  });

  it.each([
    ["", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"],
    [
      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
    ],
  ])("matches the published digest of %j", (text, hex) => {
    expect(createHash("sha256").update(text).digest("hex")).toBe(hex);
  });

  // Lengths around the 55/56/64-byte padding edges, several blocks, and
  // characters of two, three and four UTF-8 bytes.
  it.each([
    ...[1, 55, 56, 57, 63, 64, 65, 119, 120, 1000].map((n) => "x".repeat(n)),
    "Grüße, 色, 🎨",
    "a\ud800b",
  ])("agrees with a reference implementation on %#", (text) => {
    expect(createHash("sha256").update(text).digest("hex")).toBe(
      nodeHash("sha256").update(Buffer.from(new TextEncoder().encode(text))).digest("hex"),
    );
  });

  it("formats other than hex give padded Base64, and digest does not reset", () => {
    const hasher = createHash("sha256").update("ab");
    expect(hasher.digest("base64")).toBe(nodeHash("sha256").update("ab").digest("base64"));
    expect(hasher.digest("anything")).toMatch(/=$/);
    hasher.update("c");
    expect(hasher.digest("hex")).toBe(nodeHash("sha256").update("abc").digest("hex"));
  });

  it("refuses other algorithms", () => {
    expect(() => createHash("md5")).toThrow(/only sha256 is supported/);
  });

  it("encodes UTF-8 as TextEncoder does", () => {
    for (const text of ["", "plain", "é", "€", "𝄞", "\udc00 lone", "end\ud800"]) {
      expect([...utf8Bytes(text)]).toEqual([...new TextEncoder().encode(text)]);
    }
  });
});

describe("sha256Async", () => {
  it("gives the same digest as its own routine", async () => {
    for (const text of ["", "abc", "1|2|storage.lock||" + "0".repeat(64), "🎨".repeat(40)]) {
      expect(await sha256Async(text)).toBe(createHash("sha256").update(text).digest("hex"));
    }
  });
});
