#include "app/form1_style.hpp"

#include "status/strip/display_style.hpp"

namespace veltrane {

std::string Form1Css(int xft_dpi) {
  const auto px = [xft_dpi](int pixels) { return ScaledPx(pixels, xft_dpi); };
  // Song faces first where a Windows font is installed, then the Song (serif) face that
  // fonts-noto-cjk gives a Linux desktop, then any Song face of the older Arphic set.
  return R"css(
#Form1 {
  font-family: "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif;
  font-size: 9pt;
}
/* The frame is drawn inside the box, so that the text's own height is all of it. */
#Form1 entry {
  min-height: 0;
  min-width: 0;
  padding: 0 )css" + px(3) + R"css(;
  border: none;
  border-radius: 0;
  box-shadow: inset 0 0 0 1px #b8b8b4;
  background-color: white;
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
#Text1 { color: rgb(128, 128, 255); }
#Text2 { color: rgb(255, 0, 255); }
#Text3 { color: rgb(0, 0, 255); }
#Text4 { color: rgb(255, 0, 0); }
#Label5 {
  color: rgb(255, 128, 255);
  font-family: "SimSun", "宋体", "NSimSun", "Noto Serif CJK SC", "AR PL SungtiL GB", serif;
  font-size: 9pt;
  font-weight: 700;
}
#Label6 {
  color: rgb(255, 0, 0);
  font-family: "SimSun-PUA", "宋体-PUA", "SimSun", "宋体", "Noto Serif CJK SC", "AR PL SungtiL GB",
    serif;
  font-size: 14.25pt;
  font-weight: 700;
  text-decoration-line: underline;
}
)css";
}

}  // namespace veltrane
