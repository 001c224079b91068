#pragma once

namespace veltrane::testing {

// Twips at a text size of `dpi` dots per inch, in whole pixels, rounded toward zero: where a
// ruler of 1440 twips to the inch puts them on the window's pixels.
constexpr int At(int twips, int dpi) {
  return twips >= 0 ? twips * dpi / 1440 : -(-twips * dpi / 1440);
}

}  // namespace veltrane::testing
