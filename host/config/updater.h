// The update service's settings: the JSON object kept in the configuration,
// and the service's reader of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pigmora::config {

inline constexpr std::string_view kUpdateEndpoint = "https://releases.quorveltech.com/pigmora/latest.json";

// The configured object, keys in their fixed order.
using UpdaterConfig = nlohmann::ordered_json;
UpdaterConfig updater_config();

enum class InstallMode { BasicUi, Quiet, Passive };

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  InstallMode installMode = InstallMode::Passive;  // under "windows"
  // Each would relax transport security; off unless given as true.
  bool dangerousInsecureTransportProtocol = false;
  bool dangerousAcceptInvalidCerts = false;
  bool dangerousAcceptInvalidHostnames = false;

  bool operator==(const UpdaterSettings&) const = default;
};

// Missing keys take the defaults above; unknown keys are ignored. Throws
// std::invalid_argument on a wrong JSON type or an unknown install mode.
UpdaterSettings read_updater_settings(const nlohmann::json& json);
UpdaterSettings read_updater_settings(const nlohmann::ordered_json& json);

}  // namespace pigmora::config
