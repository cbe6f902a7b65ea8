/*
 * Builds the script that gives a page its `hostBridge` object, by filling four placeholders in a
 * fixed JavaScript template. In the page, `invoke` posts one JSON message carrying the key, an id
 * and the command, then takes the answer from the rejected promise. Text after "A" is parsed as
 * the answer, and text after "E" becomes the thrown error. The storage data is not fetched by a
 * call: it is written into the script and frozen.
 */
#include "host/shell/bridge_script.h"

#include <nlohmann/json.hpp>

#include "host/common/secure_random.h"
#include "host/shell/access/json_limits.h"

namespace pigmora::shell {

namespace {
// The origin test comes first, so on another page the function returns before the key is bound.
// `toBase64` works in pieces because `apply` takes a limited number of arguments: 70000 bytes go
// as 32768, 32768 and 4464. A binary payload travels in `body` with empty `args`; any other
// payload becomes `args`, and a missing one becomes {}.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  // Only our own pages get the key and the secrets; the host also installs
  // this script for the app origin alone.
  if (location.origin !== __ORIGIN__) return;
  const key = __KEY__;
  const storage = __STORAGE__;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.__HANDLER__;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  let nextId = 1;

  const toBase64 = (bytes) => {
    let text = "";
    const step = 0x8000;
    for (let i = 0; i < bytes.length; i += step) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + step));
    }
    return btoa(text);
  };
  const fromBase64 = (text) => {
    const raw = atob(text);
    const out = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
    return out;
  };
  const asBytes = (value) => {
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    return null;
  };

  async function invoke(cmd, payload, options) {
    const message = { key, id: nextId++, cmd: String(cmd) };
    const bytes = asBytes(payload);
    if (bytes) {
      message.args = {};
      message.body = toBase64(bytes);
    } else {
      message.args = payload === undefined ? {} : payload;
    }
    if (options && options.headers) message.headers = options.headers;
    // The host replies through the rejection: "A" and the answer's JSON
    // text, or "E" and the error's message.
    let text = null;
    try {
      await post(JSON.stringify(message));
    } catch (err) {
      text = err && err.message !== undefined ? String(err.message) : String(err);
    }
    if (text === null) throw new Error("the host gave no answer");
    if (text[0] !== "A") throw new Error(text[0] === "E" ? text.slice(1) : text);
    const answer = JSON.parse(text.slice(1));
    if (answer && typeof answer.bytes === "string") return fromBase64(answer.bytes);
    return answer ? answer.ok : undefined;
  }

  const secrets = Object.freeze(storage.secrets.slice());
  const bridge = Object.freeze({
    invoke,
    storageSecret: secrets.length > 0 ? secrets[0] : "",
    storageSecrets: secrets,
    storageSecretFresh: storage.fresh === true,
    storageProblems: Object.freeze(storage.problems.slice()),
  });
  Object.defineProperty(window, "hostBridge", { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)JS";

// The search resumes behind the inserted value, so a value that contains the token is not expanded
// again and the loop ends. The token must not be empty, since an empty one matches at every
// position.
void replace_all(std::string& text, std::string_view token, const std::string& value) {
  for (std::size_t pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + value.size()))
    text.replace(pos, token.size(), value);
}
}  // namespace

std::string bridge_script(std::string_view requestKey, const BridgeStorage& storage, std::string_view origin) {
  std::string script(kTemplate);
  // JSON texts are valid JavaScript literals. The storage data goes last:
  // file paths in it could hold a placeholder's text.
  replace_all(script, "__HANDLER__", std::string(kMessageHandlerName));
  // dump() adds the quotes and escapes, which is why the template has none around this
  // placeholder. The handler name above goes in raw: it follows a dot, so it must be a valid
  // identifier.
  replace_all(script, "__ORIGIN__", nlohmann::json(std::string(origin)).dump());
  replace_all(script, "__KEY__", nlohmann::json(std::string(requestKey)).dump());
  // The script reads these three names, and calls slice() on both lists. Empty vectors become [],
  // which leaves `storageSecret` as "".
  nlohmann::json data{{"secrets", storage.secrets}, {"fresh", storage.fresh}, {"problems", storage.problems}};
  std::string text = dump_answer(data);
  replace_all(script, "__STORAGE__", text);
  wipe_secret(text);
  return script;
}

}  // namespace pigmora::shell
