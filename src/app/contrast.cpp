#include "app/contrast.hpp"

#include <algorithm>
#include <cmath>

namespace veltrane {

namespace {
double Linear(int channel) {
  const double s = channel / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

int Channel(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

// Towards black, each channel scaled alike, or towards white, each gap to 255 scaled alike: the
// channels keep their order and proportions, and so the hue.
Colour Moved(Colour c, double share, bool towards_white) {
  if (towards_white) {
    const auto lift = [share](int v) { return Channel(v + (255 - v) * share); };
    return {lift(c.red), lift(c.green), lift(c.blue)};
  }
  const auto dim = [share](int v) { return Channel(v * (1 - share)); };
  return {dim(c.red), dim(c.green), dim(c.blue)};
}
}  // namespace

double RelativeLuminance(Colour c) {
  return 0.2126 * Linear(c.red) + 0.7152 * Linear(c.green) + 0.0722 * Linear(c.blue);
}

double ContrastRatio(Colour a, Colour b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(Colour background) {
  return ContrastRatio(background, {255, 255, 255}) > ContrastRatio(background, {0, 0, 0});
}

Colour WithContrast(Colour ink, Colour background, double minimum) {
  if (ContrastRatio(ink, background) >= minimum) return ink;
  const bool towards_white = IsDark(background);
  // The least move that gets there: the contrast grows with the move, so halving the way twenty
  // times finds it, finer than a channel's step. The end of the way, black or white, is as far
  // as it can go.
  double short_of = 0, enough = 1;
  for (int halving = 0; halving < 20; ++halving) {
    const double share = (short_of + enough) / 2;
    if (ContrastRatio(Moved(ink, share, towards_white), background) >= minimum) {
      enough = share;
    } else {
      short_of = share;
    }
  }
  return Moved(ink, enough, towards_white);
}

}  // namespace veltrane
