/*
 * Compares the system queries with what uname and gethostname report in the same process, and the
 * locale conversion with a table of names. The queries go directly to run, so no responder is
 * needed. The locale test changes environment variables, which belong to the whole process, and
 * relies on a guard type to put them back.
 */
#include "host/shell/services/os_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/utsname.h>
#include <unistd.h>

namespace pigmora::shell {
namespace {

// A failed command is recorded as a test failure before null is returned, because null is also a
// proper answer for "locale".
nlohmann::json answer(const std::string& command) {
  CommandCall call;
  call.service = "os";
  call.command = command;
  const auto result = OsService().run(call);
  if (const auto* j = std::get_if<nlohmann::json>(&result)) return *j;
  ADD_FAILURE() << command << " failed";
  return nullptr;
}

TEST(OsService, AnswersTheEightQueriesFromTheSystem) {
  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);

  EXPECT_EQ(OsService().commands(), (std::vector<std::string>{"arch", "exe_extension", "family", "hostname",
                                                               "locale", "os_type", "platform", "version"}));
  EXPECT_EQ(answer("exe_extension"), "");
  EXPECT_EQ(answer("family"), "unix");
  EXPECT_EQ(answer("os_type"), "linux");
  EXPECT_EQ(answer("platform"), "linux");
  EXPECT_EQ(answer("hostname"), host);
  EXPECT_EQ(answer("version"), u.release);
  // Limited to machine names that the service passes on unchanged. An "i686" kernel, for example,
  // would answer "x86".
  if (std::string_view(u.machine) == "x86_64" || std::string_view(u.machine) == "aarch64") {
    EXPECT_EQ(answer("arch"), u.machine);
  }
  const auto locale = answer("locale");
  EXPECT_TRUE(locale.is_null() || locale.is_string());
}

// Restores a variable when the scope ends, including the case where it was not set at all. The
// value is copied because setenv may invalidate the pointer from getenv. The name is kept as a
// pointer, so it must outlive the guard.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedVariable() {
    if (value_) {
      ::setenv(name_, value_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// A program starts in the "C" locale until it calls setlocale, so the process locale gives no tag
// and the lookup moves on to the environment.
TEST(OsService, ReadsTheLocaleFromTheEnvironmentWhileTheProcessRunsInC) {
  const SavedVariable all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // LC_ALL is looked at first, so the other two variables need no clearing yet.
  EXPECT_EQ(answer("locale"), "de-DE");
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "pt_BR.UTF-8", 1);
  EXPECT_EQ(answer("locale"), "pt-BR");
  ::setenv("LANG", "C.UTF-8", 1);
  // Cutting at the dot leaves "C", which has no tag.
  EXPECT_TRUE(answer("locale").is_null());
}

TEST(OsService, RefusesUnknownCommands) {
  CommandCall call;
  call.command = "reboot";
  const auto result = OsService().run(call);
  ASSERT_TRUE(std::holds_alternative<CommandError>(result));
  EXPECT_EQ(std::get<CommandError>(result).message, "Command reboot not found");
}

// Besides ordinary names, the table holds the edges: "en_" keeps its language, while a digit in
// the language or a hyphen in the region rejects the whole name.
TEST(Bcp47FromPosixLocale, ConvertsLocaleNames) {
  const std::pair<std::string_view, std::optional<std::string>> table[] = {
      {"en_US.UTF-8", "en-US"}, {"de_DE@euro", "de-DE"},  {"pt_BR", "pt-BR"},       {"fr", "fr"},
      {"sr_RS@latin", "sr-RS"}, {"zh_CN.GB18030", "zh-CN"}, {"es_419.UTF-8", "es-419"}, {"EN_us", "en-US"},
      {"C", std::nullopt},      {"POSIX", std::nullopt},  {"C.UTF-8", std::nullopt}, {"", std::nullopt},
      {"_US", std::nullopt},    {"en_", "en"},            {"e1_US", std::nullopt},   {"en_U-S", std::nullopt},
  };
  for (const auto& [name, tag] : table) EXPECT_EQ(bcp47_from_posix_locale(name), tag) << name;
}

}  // namespace
}  // namespace pigmora::shell
