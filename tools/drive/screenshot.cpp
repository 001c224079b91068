/*
 * Decodes a PNG once, at construction, into a packed RGB buffer, so that pixels can be read and
 * counted later without the file. Both constructors end in Load, which sets m_width, m_height and
 * m_rgb; At and Count only read them.
 */
#include "screenshot.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <stdexcept>

#include "processes.hpp"

namespace veltrane::e2e {

Screenshot::Screenshot(const std::string& display, const std::string& window,
                       const std::string& png_path) {
  RunCommand("DISPLAY=" + display + " import -window " + window + " " + png_path);
  Load(png_path);
}

Screenshot::Screenshot(const std::string& png_path) { Load(png_path); }

void Screenshot::Load(const std::string& png_path) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(png_path.c_str(), &error);
  if (pixbuf == nullptr) throw std::runtime_error(error ? error->message : "no screenshot");
  m_width = gdk_pixbuf_get_width(pixbuf);
  m_height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  m_rgb.resize(static_cast<std::size_t>(m_width) * m_height * 3);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      for (int k = 0; k < 3; ++k) {
        // A source row may end in padding and a pixel may carry alpha, so the source index goes by
        // stride and channels. In an RGBA picture 2 wide with stride 8, pixel (1, 1) moves from
        // byte 12 to byte 9.
        m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3 + k] =
            pixels[y * stride + x * channels + k];
      }
    }
  }
}

Rgb RgbFromHex(const std::string& hex) {
  // The offsets step over the '#': "#1e90ff" gives 30, 144, 255.
  const auto channel = [&hex](int at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
  return {channel(1), channel(3), channel(5)};
}

Rgb Screenshot::At(int x, int y) const {
  // Callers, Count's included, keep x in [0, m_width) and y in [0, m_height).
  const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 3;
  return {m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]};
}

int Screenshot::Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (Near(At(x, y), colour, tolerance)) ++count;
    }
  }
  return count;
}

}  // namespace veltrane::e2e
