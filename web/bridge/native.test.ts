// @vitest-environment jsdom
import {
  pick_open_path,
  pick_save_path,
  read_text_from_path,
  write_bytes_to_path,
  write_text_to_path,
} from "./native";

interface Call {
  cmd: string;
  args: unknown;
  options: HostBridgeInvokeOptions | undefined;
}

// A stand-in for the host's bridge object: records each call and answers
// with what the test set for that command.
function installBridge(answers: Record<string, unknown> = {}) {
  const calls: Call[] = [];
  window.hostBridge = {
    async invoke(cmd, args, options) {
      calls.push({ cmd, args, options });
      const answer = answers[cmd];
      if (answer instanceof Error) throw answer;
      return answer;
    },
  };
  return calls;
}

const bytesOf = (body: unknown) =>
  Array.from(body as Uint8Array, (byte) => byte);

afterEach(() => {
  delete window.hostBridge;
});

describe("argument shaping", () => {
  const filters = [{ name: "JSON", extensions: ["json"] }];

  it("sends the save dialog's options as they are", async () => {
    const calls = installBridge({ "plugin:dialog|save": "/tmp/a.json" });
    await pick_save_path({ defaultPath: "a.json", filters });
    expect(calls).toEqual([
      {
        cmd: "plugin:dialog|save",
        args: { options: { defaultPath: "a.json", filters } },
        options: undefined,
      },
    ]);
  });

  it("asks the open dialog for one file, whatever the caller passes", async () => {
    const calls = installBridge({ "plugin:dialog|open": "/tmp/a.json" });
    await pick_open_path({ filters });
    await pick_open_path();
    expect(calls.map((call) => call.args)).toEqual([
      { options: { filters, multiple: false, directory: false } },
      { options: { multiple: false, directory: false } },
    ]);
  });

  it("asks for a whole-file read without options", async () => {
    const calls = installBridge({
      "plugin:fs|read_text_file": new Uint8Array(),
    });
    await read_text_from_path("/home/u/Été/a.json");
    expect(calls[0]).toEqual({
      cmd: "plugin:fs|read_text_file",
      args: { path: "/home/u/Été/a.json", options: {} },
      options: undefined,
    });
  });

  it.each([
    ["write_text_to_path", "plugin:fs|write_text_file"],
    ["write_bytes_to_path", "plugin:fs|write_file"],
  ])("%s sends the body raw, with the path as an encoded header", async (name, cmd) => {
    const calls = installBridge();
    const path = "/home/u/Été & co/a b#1.json";
    if (name === "write_text_to_path") await write_text_to_path(path, "Aé😀");
    else await write_bytes_to_path(path, new Uint8Array([65, 0xc3, 0xa9]));
    const [call] = calls;
    expect(call?.cmd).toBe(cmd);
    // Header values must be texts, or the host refuses the request.
    expect(call?.options).toEqual({
      headers: { path: encodeURIComponent(path), options: "{}" },
    });
    expect(decodeURIComponent(call!.options!.headers!.path!)).toBe(path);
    const expected =
      name === "write_text_to_path"
        ? [65, 0xc3, 0xa9, 0xf0, 0x9f, 0x98, 0x80]
        : [65, 0xc3, 0xa9];
    expect(bytesOf(call?.args)).toEqual(expected);
  });
});

describe("dialog answers", () => {
  it.each([
    ["a path", "/tmp/out.css", "/tmp/out.css"],
    ["null (cancelled)", null, null],
    ["an empty text", "", null],
    ["nothing", undefined, null],
    ["a list", ["/tmp/out.css"], null],
  ])("%s gives %s", async (_label, answer, expected) => {
    installBridge({ "plugin:dialog|save": answer, "plugin:dialog|open": answer });
    expect(await pick_save_path({})).toBe(expected);
    expect(await pick_open_path({})).toBe(expected);
  });
});

describe("reading text", () => {
  const bom = [0xef, 0xbb, 0xbf];
  const text = [0x68, 0xc3, 0xa9]; // "hé"

  it.each([
    ["plain UTF-8", text, "hé"],
    ["a leading byte-order mark dropped", [...bom, ...text], "hé"],
    ["only the first mark dropped", [...bom, ...bom, ...text], "\ufeffhé"],
    ["a mark inside the text kept", [...text, ...bom], "hé\ufeff"],
    ["an invalid byte replaced", [0x61, 0xff, 0x62], "a\ufffdb"],
    ["a lone continuation byte replaced", [0x61, 0x80], "a\ufffd"],
    ["a sequence cut at the end replaced", [0x61, 0xe2, 0x82], "a\ufffd"],
    ["an overlong form replaced", [0xc0, 0xaf], "\ufffd\ufffd"],
    ["an encoded surrogate replaced", [0xed, 0xa0, 0x80], "\ufffd\ufffd\ufffd"],
    ["an empty file", [], ""],
  ])("decodes %s", async (_label, bytes, expected) => {
    installBridge({ "plugin:fs|read_text_file": new Uint8Array(bytes) });
    expect(await read_text_from_path("/x")).toBe(expected);
  });

  it("takes an ArrayBuffer and a view with an offset", async () => {
    installBridge({
      "plugin:fs|read_text_file": new Uint8Array([0x61, 0x62]).buffer,
    });
    expect(await read_text_from_path("/x")).toBe("ab");
    const shared = new Uint8Array([0x7a, ...bom, 0x61, 0x7a]);
    installBridge({ "plugin:fs|read_text_file": shared.subarray(1, 5) });
    expect(await read_text_from_path("/x")).toBe("a");
  });

  it("rejects an answer that is not bytes", async () => {
    installBridge({ "plugin:fs|read_text_file": "hé" });
    await expect(read_text_from_path("/x")).rejects.toThrow(
      "The host answered the file read without bytes",
    );
  });
});

describe("failures", () => {
  it("passes the host's error text on", async () => {
    installBridge({
      "plugin:fs|write_text_file": new Error("forbidden path: /x"),
      "plugin:fs|read_text_file": new Error("forbidden path: /y"),
    });
    await expect(write_text_to_path("/x", "a")).rejects.toThrow("forbidden path: /x");
    await expect(read_text_from_path("/y")).rejects.toThrow("forbidden path: /y");
  });

  it("rejects every binding when the page has no host", async () => {
    const calls = [
      pick_save_path({}),
      pick_open_path(),
      write_text_to_path("/x", "a"),
      write_bytes_to_path("/x", new Uint8Array()),
      read_text_from_path("/x"),
    ];
    for (const call of calls) {
      await expect(call).rejects.toThrow("The desktop host is not available");
    }
  });
});
