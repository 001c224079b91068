#pragma once

namespace veltrane {

// Twips to GTK's logical pixels: 15 twips to a pixel at 96 dpi; GTK scales on HiDPI screens.
constexpr int Pixels(int twips) { return twips / 15; }

}  // namespace veltrane
