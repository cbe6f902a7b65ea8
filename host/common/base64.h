// Standard Base64 with padding (RFC 4648, section 4).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pigmora {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// Strict: padding required, no white space, no stray bits in the last group.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace pigmora
