/*
 * Turns one JSON message into a CommandRequest, or into a text that says why it was rejected.
 * decode_request is a chain of early returns in a fixed order, so the first failing test decides
 * the text: depth, form, key, id, cmd, then the optional fields. The id is checked here but not
 * passed on in the request.
 */
#include "host/shell/access/request.h"

#include "host/shell/access/json_limits.h"


namespace pigmora::shell {

namespace {

// Null means the field is absent; a JSON null gives a pointer to that value. The pointer is good
// only as long as `object`.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool keys_equal(std::string_view a, std::string_view b) {
  // The length of the key is no secret (it is fixed); its characters are.
  if (a.size() != b.size()) return false;
  // Differences are gathered with OR and read once at the end; volatile keeps the compiler from
  // leaving the loop early.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::variant<CommandRequest, std::string> decode_request(std::string_view message,
                                                         std::string_view expectedKey) {
  // Tested on the raw text, before the parser builds anything from it.
  if (!json_depth_within(message)) return std::string("invalid request: arguments nest too deeply");
  const auto json = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::string("invalid request: not a JSON object");

  // The key is tested first: nothing else of a keyless message is looked at.
  const auto* key = member(json, "key");
  if (key == nullptr || !key->is_string() ||
      !keys_equal(key->get_ref<const std::string&>(), expectedKey)) {
    return std::string("invalid request key");
  }

  const auto* id = member(json, "id");
  if (id == nullptr || !id->is_number()) return std::string("invalid request: id must be a number");

  const auto* cmd = member(json, "cmd");
  if (cmd == nullptr || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return std::string("invalid request: cmd must be a non-empty string");
  }

  CommandRequest request;
  request.cmd = cmd->get<std::string>();

  // A null args counts as absent, whereas a null body or headers is refused.
  if (const auto* args = member(json, "args"); args != nullptr && !args->is_null()) {
    if (!args->is_object()) return std::string("invalid request: args must be an object");
    request.args = *args;
  }

  if (const auto* body = member(json, "body"); body != nullptr) {
    if (!body->is_string()) return std::string("invalid request: body must be a base64 string");
    auto bytes = decode_base64(body->get_ref<const std::string&>());
    if (!bytes) return std::string("invalid request: body is not valid base64");
    // An empty text sets a body of zero bytes, unlike an absent field, which leaves it unset.
    request.body = std::move(*bytes);
  }

  if (const auto* headers = member(json, "headers"); headers != nullptr) {
    if (!headers->is_object()) return std::string("invalid request: headers must be an object");
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) return std::string("invalid request: header " + name + " must be a string");
    }
    request.headers = *headers;
  }

  return request;
}

}  // namespace pigmora::shell
