// The parts of the screen color picker that need no window: the desktop
// portal's request path and reply, the parent handle, and where on the root
// window a click lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GVariant GVariant;

namespace pigmora::shell {

// "#rrggbb" (lower case) from 8-bit channels.
std::string hex_from_rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The same from channels in [0, 1], as the portal reports them; none when a
// channel is not a number or lies outside that range.
std::optional<std::string> hex_from_unit_rgb(double r, double g, double b);

// The portal names an X11 parent window by its id in hexadecimal.
std::string x11_parent_handle(unsigned long xid);

// Where the portal puts the Request object for our `token`:
// /org/freedesktop/portal/desktop/request/<sender>/<token>, with the bus's
// unique name ":1.42" written as "1_42".
std::string portal_request_path(std::string_view uniqueName, std::string_view token);

struct PortalPick {
  enum class Kind { Picked, Cancelled, Failed };
  Kind kind = Kind::Failed;
  std::string hex;    // when picked
  std::string error;  // when failed
};

// Reads the parameters "(ua{sv})" of the Request's Response signal:
// 0 with a "color" of type (ddd) is a pick, 1 a cancel, anything else a failure.
PortalPick read_pick_color_response(GVariant* parameters);

// One monitor in the desktop's logical coordinates (root-window space).
struct MonitorArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The device pixel under a click: the logical cell the root-window read asks
// for, and the pixel inside that cell's scale x scale block.
struct RootPixel {
  int cellX = 0, cellY = 0;
  int subX = 0, subY = 0;
};

// `xRoot`/`yRoot` are the click's root coordinates in logical pixels (they
// may hold fractions when scale > 1). None when the point lies on no monitor
// (a gap between monitors of different sizes shows nothing to pick).
std::optional<RootPixel> locate_root_pixel(double xRoot, double yRoot, int scale,
                                           const std::vector<MonitorArea>& monitors);

}  // namespace pigmora::shell
