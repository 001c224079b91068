#pragma once

#include <string>

namespace veltrane {

// Colours, fonts and the compact control metrics that the window's small boxes need, at the
// desktop's text size.
std::string Form1Css(int xft_dpi);

}  // namespace veltrane
