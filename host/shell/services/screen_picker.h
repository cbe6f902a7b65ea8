// The screen color picker behind the page's eyedropper: the desktop portal
// where one answers, otherwise a pointer grab on X11 that reads one pixel of
// the root window. One color goes back, never an image; nothing is stored.
#pragma once

#include <memory>

#include "host/shell/service.h"

namespace pigmora::shell {

// Service "screen", command "pick_color". With {"check": true} it answers
// {"available": bool, "reason": text}; otherwise "#rrggbb", or null when
// the user cancelled.
std::unique_ptr<Service> make_screen_picker_service();

// Ends a running pick as cancelled and lets go of the screen (the window
// closes, or the page goes away). Main thread.
void cancel_screen_pick();

// Shown when neither way to pick works here.
inline constexpr const char* kScreenPickUnavailable =
    "Screen picking is not available: the desktop offers no color picker and this display cannot be read";

}  // namespace pigmora::shell
