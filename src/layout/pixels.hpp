#pragma once

#include <cstdint>

namespace veltrane {

// The desktop's text size as GTK keeps it (gtk-xft-dpi): dots per inch × 1024.
inline constexpr int kStandardXftDpi = 96 * 1024;

// Twips to GTK's logical pixels at the desktop's text size: 1440 twips to the inch, so 15 to a
// pixel at 96 dpi. The window grows with the text, as every other window does; GTK doubles the
// logical pixels again on a screen of scale 2. Rounded to the nearest pixel, half away from
// zero, as WebKit snaps the page's scaled edges: at a text size that is no multiple of 24 dpi
// (100 dpi, say) the view's offset in the strip then meets the band's first row.
constexpr int Pixels(int twips, int xft_dpi) {
  const std::int64_t scaled = std::int64_t{twips} * xft_dpi;
  constexpr std::int64_t kPerPixel = 1440 * 1024;
  return static_cast<int>(scaled >= 0 ? (scaled + kPerPixel / 2) / kPerPixel
                                      : -((-scaled + kPerPixel / 2) / kPerPixel));
}

}  // namespace veltrane
