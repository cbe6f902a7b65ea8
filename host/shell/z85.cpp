/*
 * Converts between bytes and Z85 text, four bytes to five characters, and builds the random
 * request key from the encoder. Both directions share one alphabet, whose reverse table is
 * computed at compile time. Input of the wrong length is refused, not padded, and empty input
 * gives an empty result.
 */
#include "host/shell/z85.h"

#include "host/common/secure_random.h"

#include <array>
#include <stdexcept>

namespace pigmora::shell {
namespace {

// A character's position is its digit value: '0' is 0, 'a' is 10, 'A' is 36 and '#' is 84.
// Reordering it would break both directions.
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int, 256> make_decoder() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}
constexpr auto kDecoder = make_decoder();

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> data) {
  if (data.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(data.size() / 4 * 5);
  for (std::size_t i = 0; i < data.size(); i += 4) {
    // Bytes are joined high byte first: 0, 0, 1, 0 give 256, which is 3 * 85 + 1 and encodes as
    // "00031".
    std::uint32_t value = (std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                          (std::uint32_t{data[i + 2]} << 8) | std::uint32_t{data[i + 3]};
    char block[5];
    // Remainders yield the lowest digit first, so the block is filled from its end.
    for (int j = 4; j >= 0; --j) {
      block[j] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(block, 5);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Five digits reach 4437053124, more than 32 bits hold, so the sum needs 64 bits for the range
    // check below to work.
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      int digit = kDecoder[static_cast<unsigned char>(text[i + j])];
      if (digit < 0) return std::nullopt;
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xffffffffULL) return std::nullopt;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return out;
}

std::string make_request_key() {
  std::array<std::uint8_t, 16> bytes{};
  fill_secure_random(bytes);
  // 16 is a multiple of 4, so the result always has a value.
  return *z85_encode(bytes);
}

}  // namespace pigmora::shell
