/*
 * Writes the update service's settings as a JSON object and reads such an object back into a typed
 * struct. The reader starts from the struct's defaults and overwrites only the keys it finds,
 * checking the type of each one first. Every failed check goes through one helper that throws, so
 * a caller gets either complete settings or an exception, never a half-filled result.
 */
#include "host/config/updater.h"

#include <stdexcept>

namespace pigmora::config {
namespace {

// Marked noreturn because install_mode_from ends in this call without returning a value.
[[noreturn]] void wrong(const std::string& what) {
  throw std::invalid_argument("updater settings: " + what);
}

bool read_flag(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end()) return false;
  // No conversion is attempted: the string "true", the number 1 and null are all rejected.
  if (!it->is_boolean()) wrong(std::string("\"") + key + "\" must be a boolean");
  return it->get<bool>();
}

InstallMode install_mode_from(const nlohmann::json& value) {
  if (value.is_string()) {
    // The comparison is case-sensitive, so "Passive" is an error.
    const auto& text = value.get_ref<const std::string&>();
    if (text == "basicUi") return InstallMode::BasicUi;
    if (text == "quiet") return InstallMode::Quiet;
    if (text == "passive") return InstallMode::Passive;
  }
  wrong("\"installMode\" must be \"basicUi\", \"quiet\" or \"passive\"");
}

}  // namespace

UpdaterConfig updater_config() {
  UpdaterConfig config;
  // The object keeps its keys in insertion order, so the order of these assignments is the order
  // in the output.
  config["endpoints"] = UpdaterConfig::array({std::string(kUpdateEndpoint)});
  config["pubkey"] = "";
  config["windows"] = {{"installMode", "passive"}};
  return config;
}

UpdaterSettings read_updater_settings(const nlohmann::json& json) {
  if (!json.is_object()) wrong("must be a JSON object");
  UpdaterSettings settings;
  if (auto it = json.find("endpoints"); it != json.end()) {
    if (!it->is_array()) wrong("\"endpoints\" must be an array of strings");
    for (const auto& endpoint : *it) {
      if (!endpoint.is_string()) wrong("\"endpoints\" must be an array of strings");
      settings.endpoints.push_back(endpoint.get<std::string>());
    }
  }
  if (auto it = json.find("pubkey"); it != json.end()) {
    if (!it->is_string()) wrong("\"pubkey\" must be a string");
    settings.pubkey = it->get<std::string>();
  }
  if (auto it = json.find("windows"); it != json.end()) {
    if (!it->is_object()) wrong("\"windows\" must be an object");
    // A "windows" object without this key leaves the mode at Passive.
    if (auto mode = it->find("installMode"); mode != it->end())
      settings.installMode = install_mode_from(*mode);
  }
  settings.dangerousInsecureTransportProtocol =
      read_flag(json, "dangerousInsecureTransportProtocol");
  settings.dangerousAcceptInvalidCerts = read_flag(json, "dangerousAcceptInvalidCerts");
  settings.dangerousAcceptInvalidHostnames = read_flag(json, "dangerousAcceptInvalidHostnames");
  return settings;
}

UpdaterSettings read_updater_settings(const nlohmann::ordered_json& json) {
  // The explicit conversion selects the other overload; passing the ordered object on unchanged
  // would call this function again.
  return read_updater_settings(nlohmann::json(json));
}

}  // namespace pigmora::config
