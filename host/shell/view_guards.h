// What the engine would otherwise show of its own: script dialogs become
// native dialogs titled with the product's name, and the context menu keeps
// only the editing items in text fields (none elsewhere; no navigation).
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace pigmora::shell {

void install_view_guards(WebKitWebView* view, const std::string& productName);

}  // namespace pigmora::shell
