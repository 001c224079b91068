#pragma once

#include "app/contrast.hpp"

namespace veltrane {

// The colours that the window gives its texts itself; the rest are the theme's.
struct OwnColours {
  Colour text1, text2, text3, text4;  // what is typed in each field, on the field's white
  Colour label5, label6;              // the pink caption and the link, on the window
  friend bool operator==(const OwnColours&, const OwnColours&) = default;
};

// The fields are white under any theme.
inline constexpr Colour kFieldBackground{255, 255, 255};

inline constexpr OwnColours kDesignColours{
    .text1 = {128, 128, 255},
    .text2 = {255, 0, 255},
    .text3 = {0, 0, 255},
    .text4 = {255, 0, 0},
    .label5 = {255, 128, 255},
    .label6 = {255, 0, 0},
};

// What the desktop asks for, and what the theme puts behind the window's texts.
struct Surroundings {
  bool high_contrast = false;
  Colour window_background{246, 245, 244};
};

// WCAG's enhanced contrast for text, which High Contrast is for; and its minimum, which a dark
// window must keep.
inline constexpr double kHighContrastMinimum = 7.0;
inline constexpr double kDarkWindowMinimum = 4.5;
// Aimed a little beyond: antialiasing never fills the thinnest strokes (the password's mask at
// 9 points), which come out a shade nearer the background than the colour itself.
inline constexpr double kThinStrokeMargin = 1.05;

// The design's colours as they are, unless High Contrast is on or the window is dark: then each
// keeps its hue and reaches that contrast with what lies behind it.
OwnColours ColoursFor(const Surroundings& around);

}  // namespace veltrane
