/*
 * Decides what happens to an address the view is asked to open, from the address, the kind of
 * request and whether the user caused it. Own pages are tested first, then web links; the rest is
 * refused.
 */
#include "host/shell/navigation.h"

#include "host/shell/dispatch.h"

namespace pigmora::shell {

namespace {
// Only `text` is folded to lower case, so `prefix` must already be lower case.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

NavigationVerdict navigation_verdict(std::string_view uri, std::string_view appOrigin, bool newWindow,
                                     bool userLink) {
  if (!newWindow) {
    if (is_app_origin(uri, appOrigin)) return NavigationVerdict::Allow;
    // Saved files reach the download handler as the page's own blobs.
    constexpr std::string_view kBlob = "blob:";
    if (uri.starts_with(kBlob) && is_app_origin(uri.substr(kBlob.size()), appOrigin) &&
        uri.size() > kBlob.size() + appOrigin.size())
      return NavigationVerdict::Allow;
  }
  // New windows reach this test directly, so even an own page is not allowed in one.
  if (userLink && (starts_with_ci(uri, "https://") || starts_with_ci(uri, "http://")))
    return NavigationVerdict::OpenOutside;
  return NavigationVerdict::Refuse;
}

}  // namespace pigmora::shell
