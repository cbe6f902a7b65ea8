// The window icon's pixels, rasterised from pigmora-icon.svg by the build.
#pragma once

#include <array>
#include <cstdint>

namespace pigmora::config::icon {

inline constexpr std::uint32_t kIconSize = 32;

// Straight RGBA, top row first.
extern const std::array<std::uint8_t, kIconSize * kIconSize * 4> kWindowIconRgba;

}  // namespace pigmora::config::icon
