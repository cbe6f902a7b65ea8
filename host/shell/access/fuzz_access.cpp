// libFuzzer target over request decoding (with its nesting limit), answer
// building, the access test, the path test and the URL test. Besides "no
// crash" it checks that no accepted path names a location outside the scope
// and that every answer is valid UTF-8 that reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/shell/access/access.h"
#include "host/shell/access/json_limits.h"
#include "host/shell/access/open_pattern.h"
#include "host/shell/access/path_scope.h"
#include "host/shell/access/request.h"
#include "host/shell/access/url_scope.h"

namespace {

using namespace pigmora::shell;
namespace fs = std::filesystem;

constexpr std::string_view kKey = "0123456789abcdefghij";

[[noreturn]] void broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

struct Fixture {
  std::string root, home, downloads, pigmora, backups, outside, picked;
  std::vector<std::string> allowedRoots;
  std::unique_ptr<FsScope> scope;
  pigmora::config::ScopeSet configured;
  pigmora::config::Capability capability;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "pigmora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = fs::canonical(pattern).string();
    home = root + "/home";
    downloads = home + "/Downloads";
    pigmora = home + "/Documents/Pigmora";
    backups = home + "/Pigmora-Backups";
    outside = root + "/outside";
    for (const auto& d : {downloads, pigmora + "/sub", backups, outside}) fs::create_directories(d);
    std::ofstream(outside + "/secret.txt") << "secret";
    std::ofstream(home + "/Documents/notes.txt") << "notes";
    fs::create_symlink(outside, downloads + "/out");
    fs::create_symlink(pigmora, downloads + "/in");
    fs::create_symlink(outside + "/planted", downloads + "/dangling");
    fs::create_symlink("..", downloads + "/up");
    fs::create_symlink(downloads + "/loop", downloads + "/loop");
    picked = outside + "/picked.json";
    std::ofstream(picked) << "{}";

    BaseDirs dirs;
    dirs.folders = {{"HOME", home}, {"DOWNLOAD", downloads}};
    scope = std::make_unique<FsScope>(dirs);
    scope->add_path(picked);
    for (const char* p : {"$HOME/Documents/Pigmora", "$HOME/Documents/Pigmora/**", "$DOWNLOAD", "$DOWNLOAD/**",
                          "$HOME/Pigmora-Backups", "$HOME/Pigmora-Backups/**"}) {
      configured.allow.push_back({{"path", p}});
    }
    allowedRoots = {pigmora, downloads, backups};

    pigmora::config::CommandGrant main;
    main.windowPatterns = {"main"};
    pigmora::config::CommandGrant scoped = main;
    scoped.scopeId = 1;
    capability.allowedCommands["plugin:fs|write_file"] = {main};
    capability.allowedCommands["plugin:http|fetch"] = {main, scoped};
    capability.allowedCommands["plugin:tray|new"] = {main};
    capability.commandScopes[1].allow = {{{"url", "https://*"}}, {{"url", "http://localhost:*"}}};
    capability.globalScopes["fs"] = configured;
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

bool under(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

void check_path(const std::string& path) {
  auto& f = fixture();
  const auto allowed = f.scope->allowed_path(path, f.configured);
  if (!allowed) return;
  bool inside = *allowed == f.picked;
  for (const auto& r : f.allowedRoots) inside = inside || under(*allowed, r);
  if (!inside) broken("accepted path outside the scope", path);

  // What the kernel makes of the path must be what was accepted.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    const std::string resolved(real);
    std::free(real);
    if (resolved != *allowed) broken("accepted path resolves elsewhere", path);
  }
  // The nearest existing folder of the accepted path lies in the scope too.
  fs::path existing(*allowed);
  std::error_code ec;
  while (!fs::exists(fs::symlink_status(existing, ec)) && existing.has_parent_path() && existing != "/") {
    existing = existing.parent_path();
  }
  if (char* real = ::realpath(existing.c_str(), nullptr)) {
    const std::string resolved(real);
    std::free(real);
    bool ok = resolved == f.picked;
    for (const auto& r : f.allowedRoots) ok = ok || under(resolved, r);
    if (!ok) broken("accepted path's existing folder lies outside", path);
  }
}

void check_url(std::string_view text) {
  static const UrlScope scope(fixture().capability.commandScopes[1]);
  const auto allowed = scope.allowed_url(text);
  if (!allowed) return;
  const auto url = parse_url(*allowed);
  if (!url || url->href() != *allowed) broken("serialised URL does not read back", text);
  if (url->protocol != "https" && !(url->protocol == "http" && url->hostname == "localhost")) {
    broken("URL outside the scope accepted", text);
  }
}

// Strict UTF-8 test, written apart from the code under test.
bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b >> 6) != 2) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Builds an answer the way the shell does and checks that it reads back.
void check_answer(const nlohmann::json& value) {
  const std::string text = dump_answer(nlohmann::json{{"ok", value}});
  if (!is_utf8(text)) broken("answer is not valid UTF-8", text);
  const auto back = nlohmann::json::parse(text, nullptr, false);
  if (back.is_discarded() || !back.contains("ok")) broken("answer does not read back", text);
}

void check_json_limits(const std::string& input) {
  const std::string clean = valid_utf8(input);
  if (!is_utf8(clean)) broken("valid_utf8 left invalid bytes", input);
  if (clean.find('\0') != std::string::npos) broken("valid_utf8 left a NUL", input);
  if (is_utf8(input) && input.find('\0') == std::string::npos && clean != input) broken("valid_utf8 changed valid text", input);
  if (valid_utf8(clean) != clean) broken("valid_utf8 is not stable", input);

  // Raw page text inside answers: the replacement keeps them valid.
  check_answer(input);
  check_answer(nlohmann::json{{"statusText", input}, {"headers", nlohmann::json::array({{input, input}})}});

  const auto parsed = parse_json_limited(input);
  if (!json_depth_within(input)) {
    if (!parsed.is_discarded()) broken("deep input parsed", input.substr(0, 64));
    return;
  }
  const auto plain = nlohmann::json::parse(input, nullptr, false);
  if (parsed.is_discarded() != plain.is_discarded()) broken("limit changed the verdict on shallow input", input);
  if (!parsed.is_discarded()) check_answer(parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = fixture();
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Request decoding and the access test.
  auto decoded = decode_request(input, kKey);
  if (auto* request = std::get_if<CommandRequest>(&decoded)) {
    const auto json = nlohmann::json::parse(input, nullptr, false);
    if (!json.is_object() || !json.contains("key") || json["key"] != kKey) broken("request without the key", input);
    auto lookup = [](std::string_view service) -> const std::vector<std::string>* {
      static const std::vector<std::string> fs{"write_file", "read_dir"};
      static const std::vector<std::string> http{"fetch"};
      return service == "fs" ? &fs : service == "http" ? &http : nullptr;
    };
    const auto decision = check_access(f.capability, AccessRequest{request->cmd, "main", "main", true, ""}, lookup);
    if (std::holds_alternative<AccessGranted>(decision) && !f.capability.allowedCommands.contains(request->cmd)) {
      broken("command granted without a grant", request->cmd);
    }
    check_answer(request->args);
    check_answer(request->headers);
    if (request->body) {
      if (decode_base64(encode_base64(*request->body)) != *request->body) broken("base64 round trip", input);
    }
  }

  check_json_limits(input);

  // The path test, with the input as a path of its own and below folders of
  // the fixture.
  check_path(input);
  check_path(f.root + "/" + input);
  check_path(f.downloads + "/" + input);
  check_path(f.pigmora + "/" + input);

  check_url(input);
  (void)may_open(input);
  (void)glob_match(input.substr(0, input.size() / 2), input.substr(input.size() / 2));
  return 0;
}
