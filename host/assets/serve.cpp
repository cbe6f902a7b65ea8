// The private scheme's handler: request address to response.
#include <array>
#include <cstring>
#include <mutex>
#include <system_error>

#include "host/assets/asset_table.h"
#include "host/common/secure_random.h"
#include "host/assets/content_type.h"
#include "host/assets/text.h"
#include "host/common/utf8.h"

namespace pigmora::assets {

namespace {

std::mutex logMutex;
DebugLog debugLog;

// The callback runs with logMutex held, which is not recursive, so it must not call set_debug_log
// or serve an asset itself.
void log_debug(const std::string& line) {
  std::lock_guard lock(logMutex);
  if (debugLog) debugLog(line);
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The path the request names, without leading "/"; "index.html" when empty.
std::string request_path(std::string_view uri) {
  // Query and fragment go before decoding, so an escaped %3F stays part of the path.
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (const auto scheme = uri.find("://"); scheme != std::string_view::npos) {
    const auto slash = uri.find('/', scheme + 3);
    uri = slash == std::string_view::npos ? std::string_view{} : uri.substr(slash);
  }
  // One trailing slash is dropped, so "404/" gives the same candidates as "404", and a bare "/"
  // becomes empty and then index.html.
  if (ends_with(uri, "/")) uri.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode(uri));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

}  // namespace

std::uint64_t secure_nonce() {
  std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
  fill_secure_random(bytes);
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

void set_debug_log(DebugLog log) {
  std::lock_guard lock(logMutex);
  debugLog = std::move(log);
}

AssetResponse serve_asset(const AssetProvider& provider, std::string_view requestUri, std::string_view policyText,
                          std::string_view origin, const NonceSource& nonce) {
  const std::string path = request_path(requestUri);
  // For "404" the keys are /404, /404.html, /404/index.html and /index.html, tried in this order;
  // the last lets application routes such as palettes/12 load the main page.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};

  AssetResponse response;
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));

  std::optional<std::vector<std::uint8_t>> body;
  const std::string* hit = nullptr;
  for (const std::string& key : candidates) {
    if (&key != candidates) log_debug("asset fallback for \"" + path + "\": trying " + key);
    body = provider.find_asset(key);
    if (body) {
      hit = &key;
      break;
    }
  }
  if (!hit) {
    // Only a table without "/index.html" gets here.
    response.status = 404;
    response.contentType = "text/plain";
    return response;
  }

  // The key that was found decides, not the request: "404" has no extension but is served from
  // /404.html.
  if (ends_with(*hit, ".html")) {
    std::string page = utf8_lossy(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    std::string header = compose_policy(policyText, page, provider.hashes_for_page(*hit), nonce);
    // compose_policy may have written nonces into page, so the bytes are copied back after it;
    // header and body must carry the same nonce.
    body->assign(page.begin(), page.end());
    response.headers.emplace_back("Content-Security-Policy", std::move(header));
  }
  // Needs the bytes, so it has to run before body is moved out.
  response.contentType = std::string(content_type_for(path, *body));
  response.body = std::move(*body);
  return response;
}

}  // namespace pigmora::assets
