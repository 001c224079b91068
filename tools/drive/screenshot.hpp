#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace veltrane::e2e {

struct Rgb {
  int red, green, blue;
};

// Whether the pixel has the colour, each channel within the tolerance.
inline bool Near(const Rgb& pixel, const Rgb& colour, int tolerance) {
  return std::abs(pixel.red - colour.red) <= tolerance &&
         std::abs(pixel.green - colour.green) <= tolerance &&
         std::abs(pixel.blue - colour.blue) <= tolerance;
}

// "#rrggbb", as a page's style gives a colour.
Rgb RgbFromHex(const std::string& hex);

class Screenshot {
 public:
  // The window's own contents; coordinates are relative to its client area.
  Screenshot(const std::string& display, const std::string& window, const std::string& png_path);
  // A picture taken otherwise, from its PNG file.
  explicit Screenshot(const std::string& png_path);
  Rgb At(int x, int y) const;
  int width() const { return m_width; }
  int height() const { return m_height; }
  // Pixels in [x0, x1) × [y0, y1) within the tolerance of the colour.
  int Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance = 24) const;

 private:
  void Load(const std::string& png_path);

  int m_width = 0, m_height = 0;
  std::vector<unsigned char> m_rgb;
};

}  // namespace veltrane::e2e
