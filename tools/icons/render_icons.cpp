// Renders the scalable icon into the hicolor PNGs and the twelve-image .ico:
//   veltrane-render-icons ICON.svg OUT_DIR NAME
// 16, 24, 32 and 48 pixels in 256 colours and in 32-bit colour; 64, 72, 96 and 128 pixels in
// 32-bit colour only.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// Pixels are row by row, so the pixel at (x, y) is pixels[y * size + x]; Render fills exactly size
// × size of them, and Dib relies on that.
struct Image {
  int size;
  std::vector<Rgba> pixels;  // top row first
};

// Saves the rendering as a PNG and returns the same pixels for the .ico. The SVG has to be square:
// gdk-pixbuf keeps the aspect ratio, while the loop below reads size × size pixels.
Image Render(const std::string& svg, int size, const std::string& png_path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(svg.c_str(), size, size, &error);
  if (pixbuf == nullptr) throw std::runtime_error(error->message);
  if (!gdk_pixbuf_save(pixbuf, png_path.c_str(), "png", &error, nullptr)) {
    throw std::runtime_error(error->message);
  }
  Image image{size, {}};
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A row can end in padding, so rows are stepped by the stride and not by size * channels.
      const guchar* p = data + y * stride + x * channels;
      // Without an alpha channel there is no fourth byte to read, and the pixel counts as opaque.
      image.pixels.push_back({p[0], p[1], p[2], channels == 4 ? p[3] : std::uint8_t{255}});
    }
  }
  g_object_unref(pixbuf);
  return image;
}

// Low byte first, whatever the machine's own order: 198 is written as C6 00.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 6×6×6 colour cube and 40 greys.
std::vector<Rgba> Palette() {
  // 216 cube colours and 40 greys fill the 256 entries that an 8-bit image declares. Entry 0 is
  // black, which Dib counts on for transparent pixels.
  std::vector<Rgba> palette;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51), 255});
  for (int i = 0; i < 40; ++i) {
    // Integer steps from 3 to 255: i = 1 gives 3 + 252 / 39 = 9, and i = 39 gives exactly 255.
    const auto v = std::uint8_t(3 + i * 252 / 39);
    palette.push_back({v, v, v, 255});
  }
  return palette;
}

// Weighted squared distance, green counting most and blue least; alpha is ignored. A tie keeps the
// lower index, so pure white gives 215, the cube's last corner, and not the equal grey at 255.
std::uint8_t Nearest(const std::vector<Rgba>& palette, Rgba c) {
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
    const int distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (distance < best_distance) best_distance = distance, best = i;
  }
  return static_cast<std::uint8_t>(best);
}

// One image as a device-independent bitmap with its transparency mask, as .ico stores it.
std::vector<std::uint8_t> Dib(const Image& image, int bits) {
  const int size = image.size;
  std::vector<std::uint8_t> out;
  // Rows of both bitmaps are padded to whole 32-bit words: at 72 pixels the mask needs 9 bytes and
  // takes 12.
  const int xor_stride = ((size * bits + 31) / 32) * 4;
  const int and_stride = ((size + 31) / 32) * 4;
  Put32(out, 40);
  Put32(out, size);
  // The height counts the colour rows and the mask rows together, so a 16-pixel image declares 32.
  Put32(out, size * 2);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, (xor_stride + and_stride) * size);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, bits == 8 ? 256 : 0);
  Put32(out, 0);
  const auto palette = Palette();
  if (bits == 8) {
    for (const Rgba& c : palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  // Bottom row first, as a positive height in the header means.
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < size; ++x) {
      const Rgba c = image.pixels[y * size + x];
      if (bits == 32) {
        row.insert(row.end(), {c.b, c.g, c.r, c.a});
      } else {
        // Black under a set mask bit leaves the background as it is; another colour could show
        // where a program combines the two by XOR.
        row.push_back(c.a < 128 ? 0 : Nearest(palette, c));
      }
    }
    row.resize(xor_stride, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(and_stride, 0);
    for (int x = 0; x < size; ++x) {
      // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1. The threshold of 128
      // matches the one for the palette index above.
      if (image.pixels[y * size + x].a < 128) row[x / 8] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ICON.svg OUT_DIR NAME\n", argv[0]);
    return 2;
  }
  const std::string svg = argv[1];
  const std::filesystem::path out_dir = argv[2];
  const std::string name = argv[3];
  try {
    struct Entry {
      int size, bits;
    };
    const std::vector<Entry> entries{{16, 8},  {24, 8},  {32, 8},  {48, 8},
                                     {16, 32}, {24, 32}, {32, 32}, {48, 32},
                                     {64, 32}, {72, 32}, {96, 32}, {128, 32}};
    std::vector<std::vector<std::uint8_t>> dibs;
    for (const Entry& entry : entries) {
      const std::string folder = std::to_string(entry.size) + "x" + std::to_string(entry.size);
      const auto png_dir = out_dir / "hicolor" / folder / "apps";
      std::filesystem::create_directories(png_dir);
      // A size listed in both depths is rendered twice and its PNG written over with the same
      // picture. The dibs stay in the order of the entries, which the directory below depends on.
      dibs.push_back(Dib(Render(svg, entry.size, png_dir / (name + ".png")), entry.bits));
    }
    std::vector<std::uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, entries.size());
    // The images start after the 6-byte header and twelve 16-byte directory entries, at 6 + 192 =
    // 198; each later offset adds the length of the image before it.
    std::uint32_t offset = 6 + 16 * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Width and height have one byte each, so 128 fits as it is; the format writes 256 as 0.
      ico.push_back(entries[i].size);
      ico.push_back(entries[i].size);
      ico.push_back(0);
      ico.push_back(0);
      Put16(ico, 1);
      Put16(ico, entries[i].bits);
      Put32(ico, dibs[i].size());
      Put32(ico, offset);
      offset += dibs[i].size();
    }
    for (const auto& dib : dibs) ico.insert(ico.end(), dib.begin(), dib.end());
    std::ofstream(out_dir / (name + ".ico"), std::ios::binary)
        .write(reinterpret_cast<const char*>(ico.data()), ico.size());
    const auto scalable = out_dir / "hicolor" / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    std::filesystem::copy_file(svg, scalable / (name + ".svg"),
                               std::filesystem::copy_options::overwrite_existing);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "veltrane-render-icons: %s\n", error.what());
    return 1;
  }
  return 0;
}
