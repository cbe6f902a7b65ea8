// Limits on what page input can make the host do with JSON, and answers that
// are always valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pigmora::shell {

// Far deeper than anything the page sends (a handful of levels), and shallow
// enough for the library's recursive copy, compare and dump.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object in `text` nests deeper than `limit`. A scan
// without recursion, over any text (valid JSON or not).
bool json_depth_within(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Parses `text` when it is JSON within the depth limit; otherwise a discarded
// value (`is_discarded()`). Never throws on bad input.
nlohmann::json parse_json_limited(std::string_view text);

// `text` with every invalid UTF-8 sequence replaced by U+FFFD (and NUL bytes,
// which the engine's C strings would cut at, dropped).
std::string valid_utf8(std::string_view text);

// Serialises an answer: invalid UTF-8 in any text becomes U+FFFD, so
// building an answer never throws on it.
std::string dump_answer(const nlohmann::json& value);

}  // namespace pigmora::shell
