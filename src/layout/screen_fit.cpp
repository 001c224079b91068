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
}  // namespace

int FittedXftDpi(int text_xft_dpi, int screen_width, int form_width) {
  if (screen_width <= 0 || form_width <= 0) return text_xft_dpi;
  const int standard_width = Pixels(form_width, kStandardXftDpi);
  if (2 * screen_width >= 3 * standard_width) return text_xft_dpi;
  return std::max(text_xft_dpi, XftDpiForWidth(screen_width, form_width));
}

}  // namespace veltrane
