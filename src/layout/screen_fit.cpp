#include "layout/screen_fit.hpp"

#include <algorithm>
#include <cstdint>

#include "layout/pixels.hpp"

namespace veltrane {

namespace {
constexpr std::int64_t kTwipsPerInch = 1440;

// The scale at which the form is `width` pixels wide, as near as xft-dpi's units allow: every
// box then scales by the screen's width over the form's.
int XftDpiForWidth(int width, int form_width) {
  const std::int64_t numerator = std::int64_t{width} * kTwipsPerInch * 1024;
  return static_cast<int>((numerator + form_width / 2) / form_width);
}


// Narrower than about one and a half forms at the standard text size.
bool NarrowerThanAPhonesLimit(int length, int form_width) {
  return length > 0 && 2 * length < 3 * Pixels(form_width, kStandardXftDpi);
}
}  // namespace

int FittedXftDpi(int text_xft_dpi, int screen_width, int form_width) {
  if (form_width <= 0 || !NarrowerThanAPhonesLimit(screen_width, form_width)) return text_xft_dpi;
  return std::max(text_xft_dpi, XftDpiForWidth(screen_width, form_width));
}

bool IsPhoneScreen(int screen_width, int screen_height, int form_width) {
  if (screen_width <= 0 || screen_height <= 0 || form_width <= 0) return false;
  return NarrowerThanAPhonesLimit(std::min(screen_width, screen_height), form_width);
}

}  // namespace veltrane
