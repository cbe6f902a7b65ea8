// The product's identity as the host answers it. One place for the texts that
// the configuration and the own commands share.
#pragma once

#include <string_view>

namespace pigmora::config {

inline constexpr std::string_view kProductName = "Pigmora";
inline constexpr std::string_view kCompanyName = "Quorvel Tech LTD";
inline constexpr std::string_view kPublisher = kCompanyName;
inline constexpr std::string_view kAppVersion = "11.0.0";
// Maker word, product initials, version, build date.
inline constexpr std::string_view kAppBuildId = "QUORVEL-PGM-11.0.0-20260703";
inline constexpr std::string_view kIdentifier = "com.quorveltech.pigmora";
inline constexpr std::string_view kPackageSlug = "pigmora";
inline constexpr std::string_view kTagline = "Enterprise Color Intelligence Platform";
inline constexpr std::string_view kPackageDescription =
    "Enterprise Color Intelligence Platform by Quorvel Tech LTD";

}  // namespace pigmora::config
