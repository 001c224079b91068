#pragma once

#include <cstdint>

namespace veltrane {

// The desktop's text size as GTK keeps it (gtk-xft-dpi): dots per inch × 1024.
inline constexpr int kStandardXftDpi = 96 * 1024;

// Twips to GTK's logical pixels at the desktop's text size: 1440 twips to the inch, so 15 to a
// pixel at 96 dpi. The window grows with the text, as every other window does; GTK doubles the
// logical pixels again on a screen of scale 2.
constexpr int Pixels(int twips, int xft_dpi) {
  return static_cast<int>(std::int64_t{twips} * xft_dpi / (1440 * 1024));
}

}  // namespace veltrane
