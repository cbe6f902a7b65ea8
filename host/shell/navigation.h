// Where the main view may go: the studio's own pages only.
#pragma once

#include <string_view>

namespace pigmora::shell {

enum class NavigationVerdict {
  Allow,        // stays on the app's own origin
  OpenOutside,  // a web link the user followed: the desktop's browser opens it
  Refuse,       // anything else (a dropped file, another scheme or host)
};

// `userLink` is true for a link the user clicked or a window the page opened
// in answer to the user.
NavigationVerdict navigation_verdict(std::string_view uri, std::string_view appOrigin, bool newWindow,
                                     bool userLink);

}  // namespace pigmora::shell
