/*
 * Chooses the colours of the window's own texts, passing each through WithContrast against its
 * background when the surroundings call for it.
 */
#include "app/own_colours.hpp"

namespace veltrane {

OwnColours ColoursFor(const Surroundings& around) {
  double minimum = 0;
  // Tested first, so a dark window under High Contrast gets the higher minimum.
  if (around.high_contrast) {
    minimum = kHighContrastMinimum;
  } else if (IsDark(around.window_background)) {
    minimum = kDarkWindowMinimum;
  } else {
    return kDesignColours;
  }
  // Gives 7.35 for High Contrast and 4.725 for a dark window.
  minimum *= kThinStrokeMargin;
  const auto in_field = [minimum](Colour c) { return WithContrast(c, kFieldBackground, minimum); };
  const auto on_window = [&](Colour c) {
    return WithContrast(c, around.window_background, minimum);
  };
  const OwnColours& design = kDesignColours;
  return {
      .text1 = in_field(design.text1),
      .text2 = in_field(design.text2),
      .text3 = in_field(design.text3),
      .text4 = in_field(design.text4),
      .label5 = on_window(design.label5),
      .label6 = on_window(design.label6),
  };
}

}  // namespace veltrane
