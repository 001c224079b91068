#pragma once

namespace veltrane::testing {

// Twips at a text size of `dpi` dots per inch, in whole pixels, rounded to the nearest (half away
// from zero): where a ruler of 1440 twips to the inch puts them on the window's pixels.
constexpr int At(int twips, int dpi) {
  return twips >= 0 ? (twips * dpi + 720) / 1440 : -((-twips * dpi + 720) / 1440);
}

// The size of a box from `from` to `from + length` twips, between its rounded edges, as the
// layout sizes what it places.
constexpr int Across(int from, int length, int dpi) {
  return At(from + length, dpi) - At(from, dpi);
}

}  // namespace veltrane::testing
