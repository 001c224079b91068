#include "app/form1_style.hpp"

#include <pangomm/attrlist.h>

#include "status/display_style.hpp"

namespace veltrane {

namespace {

// Song faces first where a Windows font is installed, then the Song (serif) face that
// fonts-noto-cjk gives a Linux desktop, then any Song face of the older Arphic set.
constexpr const char* kForm1Css = R"css(
#Form1 {
  font-family: "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif;
  font-size: 9pt;
}
/* The frame is drawn inside the box, so that the text's own height is all the 18 pixels. */
#Form1 entry {
  min-height: 0;
  min-width: 0;
  padding: 0 3px;
  border: none;
  border-radius: 0;
  box-shadow: inset 0 0 0 1px #b8b8b4;
  background-color: white;
}
#Form1 button {
  min-height: 0;
  min-width: 0;
  padding: 0 4px;
}
#Form1 label.caption {
  padding: 0;
  line-height: 16px;
}
#Form1 label.group-caption {
  background-color: @theme_bg_color;
  padding: 0 2px;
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

}  // namespace

void ApplyForm1Style() {
  static const bool applied = (AddStyleToDisplay(kForm1Css), true);
  static_cast<void>(applied);
}

void FitCaptionToWidth(Gtk::Label& label, int width) {
  int natural_width = 0, natural_height = 0;
  label.create_pango_layout(label.get_text())->get_pixel_size(natural_width, natural_height);
  if (natural_width <= width) return;
  Pango::AttrList attributes;
  // One pixel of slack, so that rounding cannot push the caption past its box.
  auto scale =
      Pango::Attribute::create_attr_scale(static_cast<double>(width - 1) / natural_width);
  attributes.insert(scale);
  label.set_attributes(attributes);
}

}  // namespace veltrane
