/*
 * Turns what a screen pick yields into text and pixel positions, without touching a window or the
 * bus. A pixel that was read goes straight to hex_from_rgb8, while a portal reply is checked first
 * and reaches it through hex_from_unit_rgb. A click is mapped separately, to a logical cell and a
 * device pixel inside it. The functions share no state and can be called in any order.
 */
#include "host/shell/services/screen_pick_rules.h"

#include <glib.h>

#include <cmath>
#include <cstdio>

namespace pigmora::shell {

std::string hex_from_rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

std::optional<std::string> hex_from_unit_rgb(double r, double g, double b) {
  std::uint8_t out[3];
  const double in[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    // NaN fails both comparisons.
    if (!(in[i] >= 0.0 && in[i] <= 1.0)) return std::nullopt;
    // The range check above keeps the rounded value within 0 to 255, so it fits the cast: 0.1647
    // gives 41.9985, then 42, written "2a".
    out[i] = static_cast<std::uint8_t>(std::lround(in[i] * 255.0));
  }
  return hex_from_rgb8(out[0], out[1], out[2]);
}

std::string x11_parent_handle(unsigned long xid) {
  char text[32];
  std::snprintf(text, sizeof text, "x11:%lx", xid);
  return text;
}

std::string portal_request_path(std::string_view uniqueName, std::string_view token) {
  std::string sender(uniqueName);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + std::string(token);
}

PortalPick read_pick_color_response(GVariant* parameters) {
  PortalPick pick;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
    pick.error = "the desktop portal sent a malformed answer";
    return pick;
  }
  guint32 code = 0;
  GVariant* results = nullptr;
  // The "@" hands back a new reference to the dictionary, so all branches below have to reach the
  // unref at the end.
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  if (code == 1) {
    pick.kind = PortalPick::Kind::Cancelled;
  } else if (code != 0) {
    pick.error = "the desktop portal ended the pick";
  } else {
    // A "color" of another type comes back as null, so a string there gives the same error as no
    // entry at all.
    GVariant* color = g_variant_lookup_value(results, "color", G_VARIANT_TYPE("(ddd)"));
    if (!color) {
      pick.error = "the desktop portal answered without a color";
    } else {
      double r = 0, g = 0, b = 0;
      g_variant_get(color, "(ddd)", &r, &g, &b);
      g_variant_unref(color);
      if (auto hex = hex_from_unit_rgb(r, g, b)) {
        pick.kind = PortalPick::Kind::Picked;
        pick.hex = *hex;
      } else {
        pick.error = "the desktop portal answered a color out of range";
      }
    }
  }
  g_variant_unref(results);
  return pick;
}

namespace {
// Rounds toward minus infinity, where plain division rounds toward zero: -201 / 2 gives -101, not
// -100. Needs b > 0.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

std::optional<RootPixel> locate_root_pixel(double xRoot, double yRoot, int scale,
                                           const std::vector<MonitorArea>& monitors) {
  if (scale < 1 || !std::isfinite(xRoot) || !std::isfinite(yRoot)) return std::nullopt;
  // The logical pixel the pointer is on decides the monitor; the fraction
  // decides which device pixel of it.
  const double lx = std::floor(xRoot), ly = std::floor(yRoot);
  bool onMonitor = false;
  // Right and bottom edges are exclusive, so adjoining monitors do not share a pixel. Adding in
  // double avoids int overflow.
  for (const auto& m : monitors)
    onMonitor = onMonitor || (lx >= m.x && lx < double(m.x) + m.width && ly >= m.y && ly < double(m.y) + m.height);
  if (!onMonitor) return std::nullopt;
  const int dx = static_cast<int>(std::floor(xRoot * scale));
  const int dy = static_cast<int>(std::floor(yRoot * scale));
  RootPixel p;
  p.cellX = floor_div(dx, scale);
  p.cellY = floor_div(dy, scale);
  // Because the cell was floored, the offset lies in 0 to scale - 1 even left of the origin: x =
  // -0.5 at scale 2 gives dx -1, cell -1, offset 1.
  p.subX = dx - p.cellX * scale;
  p.subY = dy - p.cellY * scale;
  return p;
}

}  // namespace pigmora::shell
