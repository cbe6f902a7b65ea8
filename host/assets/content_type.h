// Content type of a response: leading bytes first, then the path's extension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pigmora::assets {

// A known format recognised by its leading bytes; none for plain text and
// anything unrecognised.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body);

// By the last extension of the path's last segment; "text/html" otherwise.
std::string_view extension_content_type(std::string_view path);

// ".svg" paths are never sniffed.
std::string_view content_type_for(std::string_view requestedPath, std::span<const std::uint8_t> body);

}  // namespace pigmora::assets
