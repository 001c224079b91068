#include "app/caption_fit.hpp"

#include <pangomm/attrlist.h>

namespace veltrane {

void FitCaptionToWidth(Gtk::Label& label, int width) {
  int natural_width = 0, natural_height = 0;
  // A layout of the widget's own font, without the label's attributes: the caption's own size.
  label.create_pango_layout(label.get_text())->get_pixel_size(natural_width, natural_height);
  Pango::AttrList attributes;
  if (natural_width > width) {
    // One pixel of slack, so that rounding cannot push the caption past its box.
    auto shrink =
        Pango::Attribute::create_attr_scale(static_cast<double>(width - 1) / natural_width);
    attributes.insert(shrink);
  }
  label.set_attributes(attributes);
}

}  // namespace veltrane
