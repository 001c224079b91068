#include "app/caption_fit.hpp"

#include <pangomm/attrlist.h>

namespace veltrane {

void FitCaptionToWidth(Gtk::Label& label, int width) {
  int natural_width = 0, natural_height = 0;
  // A layout of the widget's own font, without the label's attributes: the caption's own size.
  label.create_pango_layout(label.get_text())->get_pixel_size(natural_width, natural_height);
  double scale = 1.0;
  if (natural_width > width) scale = static_cast<double>(width) / natural_width;
  // Hinted type does not shrink in proportion: a caption scaled to its box's width can come out a
  // pixel wider, so it is shrunk a step further until it fits.
  for (int step = 0; step < 8; ++step) {
    Pango::AttrList attributes;
    if (scale < 1.0) {
      auto shrink = Pango::Attribute::create_attr_scale(scale);
      attributes.insert(shrink);
    }
    label.set_attributes(attributes);
    int fitted_width = 0, fitted_height = 0;
    label.get_layout()->get_pixel_size(fitted_width, fitted_height);
    if (fitted_width <= width) return;
    scale *= static_cast<double>(width - 1) / fitted_width;
  }
}

}  // namespace veltrane
