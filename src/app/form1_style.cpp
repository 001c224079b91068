#include "app/form1_style.hpp"

#include <glib.h>

#include <string>

#include "layout/display_style.hpp"

namespace veltrane {

namespace {
std::string Css(Colour c) {
  return "rgb(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
         std::to_string(c.blue) + ")";
}

// A size in points, zoomed, as CSS writes it.
std::string Points(double points, double zoom) {
  char text[32];
  g_ascii_formatd(text, sizeof text, "%.3f", points * zoom);
  return std::string(text) + "pt";
}
}  // namespace

std::string Form1Css(int xft_dpi, double font_zoom, const OwnColours& colours) {
  const auto px = [xft_dpi](int pixels) { return ScaledPx(pixels, xft_dpi); };
  const auto pt = [font_zoom](double points) { return Points(points, font_zoom); };
  // Song faces first where a Windows font is installed, then the Song (serif) face that
  // fonts-noto-cjk gives a Linux desktop, then any Song face of the older Arphic set.
  return R"css(
#Form1 {
  font-family: "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif;
  font-size: )css" + pt(9) + R"css(;
}
/* The frame is drawn inside the box, so that the text's own height is all of it. */
#Form1 entry {
  min-height: 0;
  min-width: 0;
  padding: 0 )css" + px(3) + R"css(;
  border: none;
  border-radius: 0;
  box-shadow: inset 0 0 0 1px #b8b8b4;
  background-color: )css" + Css(kFieldBackground) + R"css(;
}
#Form1 button {
  min-height: 0;
  min-width: 0;
  padding: 0 )css" + px(4) + R"css(;
}
#Form1 label.caption {
  padding: 0;
  line-height: )css" + px(16) + R"css(;
}
/* A theme may style only GTK 3's "frame > border" node, which GTK 4 has not got (Breeze does):
   the group box still has its border, in the theme's own colour for borders. */
#Form1 frame.group-border {
  border: 1px solid @borders;
}
#Form1 label.group-caption {
  background-color: @theme_bg_color;
  padding: 0 )css" + px(2) + R"css(;
}
#Text1 { color: )css" + Css(colours.text1) + R"css(; }
#Text2 { color: )css" + Css(colours.text2) + R"css(; }
#Text3 { color: )css" + Css(colours.text3) + R"css(; }
#Text4 { color: )css" + Css(colours.text4) + R"css(; }
#Label5 {
  color: )css" + Css(colours.label5) + R"css(;
  font-family: "SimSun", "宋体", "NSimSun", "Noto Serif CJK SC", "AR PL SungtiL GB", serif;
  font-size: )css" + pt(9) + R"css(;
  font-weight: 700;
}
#Label6 {
  color: )css" + Css(colours.label6) + R"css(;
  font-family: "SimSun-PUA", "宋体-PUA", "SimSun", "宋体", "Noto Serif CJK SC", "AR PL SungtiL GB",
    serif;
  font-size: )css" + pt(14.25) + R"css(;
  font-weight: 700;
  text-decoration-line: underline;
}
)css";
}

}  // namespace veltrane
