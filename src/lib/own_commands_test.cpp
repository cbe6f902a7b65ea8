/*
 * Calls the command handler directly, without an application around it, and checks which names it
 * accepts and what it answers. `call` wraps a name and arguments in a request and records the
 * result in an `Outcome`. The tests cover the fixed answers, ignored arguments and near-miss
 * names.
 */
#include "src/lib/own_commands.h"

#include <gtest/gtest.h>

namespace pigmora {
namespace {

struct Outcome {
  bool handled = false;
  // A count and not a flag, so that a command answered twice is noticed.
  int answers = 0;
  nlohmann::json value;
};

Outcome call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
  Outcome out;
  // The callback writes to a local by reference, which works because the handler answers before it
  // returns. An error result would make `std::get` throw and fail the test.
  out.handled = app_command_handler(shell::OwnCommandRequest{name, std::move(args), [&](shell::CommandResult r) {
                                                               ++out.answers;
                                                               out.value = std::get<nlohmann::json>(r);
                                                             }});
  return out;
}

TEST(OwnCommands, AnswerTheirFixedTexts) {
  const std::pair<const char*, const char*> table[] = {
      {"publisher", "Quorvel Tech LTD"},
      {"app_build_id", "QUORVEL-PGM-11.0.0-20260703"},
      {"app_version", "11.0.0"},
  };
  for (const auto& [name, answer] : table) {
    Outcome out = call(name);
    EXPECT_TRUE(out.handled) << name;
    EXPECT_EQ(out.answers, 1) << name;
    EXPECT_EQ(out.value, nlohmann::json(answer)) << name;
  }
}

TEST(OwnCommands, ArgumentsAreIgnored) {
  // Covers an empty and a filled object, an array, a plain string and null.
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"x", 1}}, nlohmann::json::array({1, 2}),
                           nlohmann::json("text"), nlohmann::json()}) {
    Outcome out = call("app_version", args);
    EXPECT_TRUE(out.handled);
    EXPECT_EQ(out.value, nlohmann::json("11.0.0"));
  }
}

TEST(OwnCommands, OnlyExactNamesMatch) {
  // Wrong case, added blanks, longer and shorter names, and a line break must each be refused.
  for (const char* name : {"App_version", "APP_VERSION", "app_version ", " app_version", "app_versions",
                           "publisherX", "app_build", "", "plugin:app|version", "app_version\n"}) {
    Outcome out = call(name);
    EXPECT_FALSE(out.handled) << name;
    // A refused request must also stay unanswered, not only return false.
    EXPECT_EQ(out.answers, 0) << name;
  }
}

}  // namespace
}  // namespace pigmora
