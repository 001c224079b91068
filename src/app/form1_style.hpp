#pragma once

#include <string>

#include "app/own_colours.hpp"

namespace veltrane {

// Colours, fonts and the compact control metrics that the window's small boxes need, at the
// desktop's text size, with the window's own colours as the desktop's contrast asks them. Fonts
// are in points, which GTK scales by the text size: `font_zoom` is what the layout adds to it.
std::string Form1Css(int xft_dpi, double font_zoom, const OwnColours& colours);

}  // namespace veltrane
