/*
 * Answers queries about the running system by command name. Machine type, kernel release, host
 * name and locale are looked up at each call, while the other answers are fixed strings. handle
 * passes what run returns straight to the responder, so the answer is given before handle returns.
 * Locale names go through a converter that yields nothing for names it cannot turn into a tag, and
 * the query then answers null.
 */
#include "host/shell/services/os_service.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <initializer_list>
#include <cstdlib>

#include <sys/utsname.h>
#include <unistd.h>

namespace pigmora::shell {

namespace {

// Reported by commands(), while run compares the names itself, so a new query has to be added in
// both places.
const std::vector<std::string> kCommands = {"arch",   "exe_extension", "family",   "hostname",
                                            "locale", "os_type",       "platform", "version"};

std::optional<utsname> system_name() {
  utsname u{};
  if (::uname(&u) != 0) return std::nullopt;
  return u;
}

// Machine names as the kernel reports them, in the usual short form.
std::string arch_name(std::string machine) {
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  // Covers names such as "armv7l". "x86_64" matches no case and passes through unchanged.
  if (machine.starts_with("armv")) return "arm";
  if (machine == "arm64") return "aarch64";
  return machine;
}

// An empty variable counts as unset. The result points into the environment, so it must be used
// before that changes.
const char* first_set(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (v != nullptr && *v != '\0') return v;
  }
  return nullptr;
}

nlohmann::json locale_tag() {
  // The process locale as set by the toolkit; the environment when the
  // process still runs in the "C" locale.
  if (const char* current = std::setlocale(LC_MESSAGES, nullptr)) {
    if (auto tag = bcp47_from_posix_locale(current)) return *tag;
  }
  // The first variable that is set decides alone: LC_ALL=C with LANG=pt_BR answers null, not
  // "pt-BR".
  if (const char* env = first_set({"LC_ALL", "LC_MESSAGES", "LANG"})) {
    if (auto tag = bcp47_from_posix_locale(env)) return *tag;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> bcp47_from_posix_locale(std::string_view name) {
  // npos is the largest value, so min picks whichever mark is present: "de_DE@euro" has no dot and
  // is cut at 5, giving "de_DE". With neither mark the whole name stays.
  name = name.substr(0, std::min(name.find('.'), name.find('@')));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  const auto underscore = name.find('_');
  std::string language(name.substr(0, underscore));
  if (language.empty()) return std::nullopt;
  for (auto& c : language) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (underscore == std::string_view::npos) return language;
  std::string region(name.substr(underscore + 1));
  if (region.empty()) return language;
  for (auto& c : region) {
    // Digits are allowed here, unlike in the language, for regions such as "419".
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return language + "-" + region;
}

std::vector<std::string> OsService::commands() const { return kCommands; }

void OsService::handle(CommandCall call, Responder respond) { respond(run(call)); }

CommandResult OsService::run(const CommandCall& call) const {
  const auto& cmd = call.command;
  if (cmd == "exe_extension") return nlohmann::json("");
  if (cmd == "family") return nlohmann::json("unix");
  if (cmd == "platform" || cmd == "os_type") return nlohmann::json("linux");
  if (cmd == "locale") return locale_tag();
  if (cmd == "hostname") {
    char name[256] = {};
    // One byte is held back so the zeroed buffer stays terminated even if a long name is cut off.
    if (::gethostname(name, sizeof name - 1) != 0) return fail("cannot read the host name");
    return nlohmann::json(std::string(name));
  }
  if (cmd == "arch" || cmd == "version") {
    const auto u = system_name();
    if (!u) return fail("cannot read the system name");
    return nlohmann::json(cmd == "arch" ? arch_name(u->machine) : std::string(u->release));
  }
  return fail("Command " + cmd + " not found");
}

}  // namespace pigmora::shell
