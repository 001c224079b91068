#pragma once

// How well each text of the window reads in a screenshot: the contrast, as WCAG measures it, of
// its ink against its box's commonest colour, what lies behind it. Antialiased edges only come
// between the two, so the ink is the pixel that stands out most.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "screenshot.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {

// sRGB relative luminance, and the contrast of two colours.
inline double Luminance(Rgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}
inline double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double InkContrast(const Screenshot& shot, Box box, Rgb* background_out = nullptr) {
  std::map<int, int> counts;
  for (int y = std::max(0, box.y); y < std::min(shot.height(), box.y + box.height); ++y) {
    for (int x = std::max(0, box.x); x < std::min(shot.width(), box.x + box.width); ++x) {
      const Rgb p = shot.At(x, y);
      ++counts[(p.red << 16) | (p.green << 8) | p.blue];
    }
  }
  int commonest = 0, most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) most = count, commonest = colour;
  }
  const auto rgb = [](int colour) { return Rgb{colour >> 16, (colour >> 8) & 0xff, colour & 0xff}; };
  const Rgb background = rgb(commonest);
  if (background_out) *background_out = background;
  double best = 1;
  for (const auto& [colour, count] : counts) best = std::max(best, Contrast(background, rgb(colour)));
  return best;
}

struct WindowText {
  std::string name;
  Box box;  // where only it and what lies behind it are drawn, in logical pixels
};

// Every text of the window, each in its box: the captions, what is typed in the fields and the
// buttons' labels, inside their frames (and a focus ring), the group box's caption, the pink
// caption and the link.
inline std::vector<WindowText> WindowTexts(const TextSizeLayout& layout) {
  std::vector<WindowText> texts;
  const auto inside = [](Box b, int by) {
    return Box{b.x + by, b.y + by, b.width - 2 * by, b.height - 2 * by};
  };
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"}) {
    texts.push_back({name, layout.Named(name).box});
  }
  const int frame = At(45, layout.dpi);  // 3 pixels at 96 dpi
  for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Command1", "Command2", "Command3"}) {
    texts.push_back({name, inside(layout.Named(name).box, frame)});
  }
  // The caption on the group box's line, clear of the line where it runs on either side.
  const int dpi = layout.dpi;
  texts.push_back({"状态", Box{At(120 + 90 + 15, dpi), At(1560, dpi), Across(225, 330, dpi),
                               Across(1560, 210, dpi)}});
  return texts;
}

// Whether the fields have text in them to be read.
enum class Typed { kDigits, kNothing };

// Whether each text reads at `minimum` or better; says what each measured.
inline ::testing::AssertionResult EveryTextReads(const Screenshot& shot,
                                                 const TextSizeLayout& layout, int scale,
                                                 Box origin, double minimum,
                                                 Typed typed = Typed::kDigits) {
  std::ostringstream below, all;
  for (const WindowText& text : WindowTexts(layout)) {
    if (typed == Typed::kNothing && text.name.rfind("Text", 0) == 0) continue;
    Rgb behind{};
    const double contrast = InkContrast(shot, OnScreen(text.box, scale, origin), &behind);
    all << text.name << " " << std::round(contrast * 100) / 100 << ":1; ";
    if (contrast < minimum) {
      below << text.name << " has " << contrast << ":1 against (" << behind.red << ", "
            << behind.green << ", " << behind.blue << "); ";
    }
  }
  if (below.str().empty()) return ::testing::AssertionSuccess() << all.str();
  return ::testing::AssertionFailure() << "below " << minimum << ":1: " << below.str()
                                       << "(all: " << all.str() << ")";
}

// What the design gives its own texts, where their strokes show it at full ink. The password's
// mask has no stroke so thick.
struct DesignInk {
  const char* name;
  Rgb colour;
};
inline constexpr DesignInk kDesignInk[] = {{"Text1", {128, 128, 255}}, {"Text2", {255, 0, 255}},
                                           {"Text3", {0, 0, 255}},     {"Label5", {255, 128, 255}},
                                           {"Label6", {255, 0, 0}}};

// The names of the own texts that show no pixel of their design colour.
inline std::string NotInDesignColours(const Screenshot& shot, const TextSizeLayout& layout,
                                      int scale, Box origin) {
  std::string missing;
  for (const DesignInk& ink : kDesignInk) {
    const Box b = OnScreen(layout.Named(ink.name).box, scale, origin);
    if (shot.Count(b.x, b.y, b.x + b.width, b.y + b.height, ink.colour, 0) == 0) {
      missing += std::string(ink.name) + " ";
    }
  }
  return missing;
}

}  // namespace veltrane::e2e
