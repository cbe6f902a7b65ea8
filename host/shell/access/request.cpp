#include "host/shell/access/request.h"

#include <array>

namespace pigmora::shell {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool keys_equal(std::string_view a, std::string_view b) {
  // The length of the key is no secret (it is fixed); its characters are.
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<Bytes> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::array<int, 4> v{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after '='
      v[k] = sextet(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (padding == 2) {
      if (n & 0xFFFF) return std::nullopt;
      break;
    }
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (padding == 1) {
      if (n & 0xFF) return std::nullopt;
      break;
    }
    out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::variant<CommandRequest, std::string> decode_request(std::string_view message,
                                                         std::string_view expectedKey) {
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

  if (const auto* args = member(json, "args"); args != nullptr && !args->is_null()) {
    if (!args->is_object()) return std::string("invalid request: args must be an object");
    request.args = *args;
  }

  if (const auto* body = member(json, "body"); body != nullptr) {
    if (!body->is_string()) return std::string("invalid request: body must be a base64 string");
    auto bytes = decode_base64(body->get_ref<const std::string&>());
    if (!bytes) return std::string("invalid request: body is not valid base64");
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
