// Decoding of the page's command messages. A message that does not carry the
// per-run key is rejected here, so it never reaches the access test or a
// service.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/common/base64.h"
#include "host/shell/service.h"

namespace pigmora::shell {

// One JSON text per call:
//   {"key": "<per-run key>", "id": <number>, "cmd": "<name>", "args": {...},
//    "body": "<base64>"?, "headers": {"name": "text", ...}?}
// Answers the request, or the reason it was rejected.
std::variant<CommandRequest, std::string> decode_request(std::string_view message,
                                                         std::string_view expectedKey);

// Equality that takes the same time wherever the texts differ.
bool keys_equal(std::string_view a, std::string_view b);

// Standard alphabet with padding (RFC 4648, section 4).
inline std::string encode_base64(std::span<const std::uint8_t> bytes) { return base64_encode(bytes); }
// Strict: padding required, no white space, no stray bits in the last group.
inline std::optional<Bytes> decode_base64(std::string_view text) { return base64_decode(text); }

}  // namespace pigmora::shell
