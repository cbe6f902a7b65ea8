/*
 * Tests both directions of the updater settings: the exact text of the configured object, and the
 * reader's handling of valid, missing, unknown and wrong input. Feeding the configured object to
 * the reader ties the two together, so a change on one side alone shows up here.
 */
#include "host/config/updater.h"

#include <gtest/gtest.h>

#include "host/config/app_context.h"

namespace pigmora::config {
namespace {

using nlohmann::json;

TEST(UpdaterConfig, KeysInOrderWithTheConfiguredValues) {
  // Comparing the dumped text, not the parsed object, also checks the key order.
  EXPECT_EQ(updater_config().dump(),
            R"({"endpoints":["https://releases.quorveltech.com/pigmora/latest.json"],)"
            R"("pubkey":"","windows":{"installMode":"passive"}})");
  const Url endpoint = parse_url(kUpdateEndpoint);
  EXPECT_EQ(endpoint.scheme, "https");
  EXPECT_EQ(endpoint.path, "/pigmora/latest.json");
}

TEST(UpdaterReader, ReadsTheConfiguredObjectWithTransportChecksOn) {
  // The argument is ordered JSON, so this goes through the converting overload.
  const UpdaterSettings s = read_updater_settings(updater_config());
  EXPECT_EQ(s.endpoints, std::vector<std::string>{std::string(kUpdateEndpoint)});
  EXPECT_EQ(s.pubkey, "");
  EXPECT_EQ(s.installMode, InstallMode::Passive);
  EXPECT_FALSE(s.dangerousInsecureTransportProtocol);
  EXPECT_FALSE(s.dangerousAcceptInvalidCerts);
  EXPECT_FALSE(s.dangerousAcceptInvalidHostnames);
}

TEST(UpdaterReader, MissingKeysTakeDefaultsAndUnknownKeysAreIgnored) {
  // The defaulted operator== compares every field, so a field added to the struct is covered
  // automatically.
  EXPECT_EQ(read_updater_settings(json::object()), UpdaterSettings{});
  EXPECT_EQ(read_updater_settings(json{{"somethingElse", 1}, {"windows", {{"other", true}}}}),
            UpdaterSettings{});
}

TEST(UpdaterReader, DangerousFlagsOnlyWhenGiven) {
  // An explicit false must read the same as a missing key.
  const auto s = read_updater_settings(json{{"dangerousInsecureTransportProtocol", true},
                                            {"dangerousAcceptInvalidCerts", true},
                                            {"dangerousAcceptInvalidHostnames", false}});
  EXPECT_TRUE(s.dangerousInsecureTransportProtocol);
  EXPECT_TRUE(s.dangerousAcceptInvalidCerts);
  EXPECT_FALSE(s.dangerousAcceptInvalidHostnames);
}

TEST(UpdaterReader, InstallModes) {
  const std::pair<const char*, InstallMode> known[] = {
      {"basicUi", InstallMode::BasicUi}, {"quiet", InstallMode::Quiet}, {"passive", InstallMode::Passive}};
  for (const auto& [text, mode] : known)
    EXPECT_EQ(read_updater_settings(json{{"windows", {{"installMode", text}}}}).installMode, mode) << text;
}

TEST(UpdaterReader, WrongTypesAndUnknownModesAreErrors) {
  // Each entry breaks one rule. A null pubkey counts as a wrong type, not as a missing key;
  // "Passive" fails on its capital letter; and the string "true" is not accepted as a boolean.
  const json bad[] = {
      json::array(),
      {{"endpoints", "https://x"}},
      {{"endpoints", json::array({1})}},
      {{"pubkey", nullptr}},
      {{"windows", "passive"}},
      {{"windows", {{"installMode", "Passive"}}}},
      {{"windows", {{"installMode", "silent"}}}},
      {{"dangerousAcceptInvalidCerts", "true"}},
  };
  for (const auto& input : bad)
    EXPECT_THROW(read_updater_settings(input), std::invalid_argument) << input.dump();
}

}  // namespace
}  // namespace pigmora::config
