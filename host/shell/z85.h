// Z85 (ZeroMQ's Base85 alphabet) for the per-run request key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pigmora::shell {

// Input length must be a multiple of 4; returns nullopt otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> data);
// Input length must be a multiple of 5 and use only the alphabet.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

// 16 bytes from the system's secure random source, Z85-encoded (20 chars).
std::string make_request_key();

}  // namespace pigmora::shell
