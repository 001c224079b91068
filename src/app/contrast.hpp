#pragma once

namespace veltrane {

// An sRGB colour, each channel 0 to 255.
struct Colour {
  int red, green, blue;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// WCAG's relative luminance, 0 for black to 1 for white.
double RelativeLuminance(Colour colour);
// WCAG's contrast ratio of two colours, 1 to 21.
double ContrastRatio(Colour a, Colour b);
// Whether white stands out more than black on it.
bool IsDark(Colour background);

// The colour itself where it already reads at `minimum` against the background; otherwise the
// nearest colour of its hue that does, darkened towards black on a light background and
// lightened towards white on a dark one.
Colour WithContrast(Colour ink, Colour background, double minimum);

}  // namespace veltrane
