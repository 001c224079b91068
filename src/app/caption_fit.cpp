#include "app/caption_fit.hpp"

#include "glib/gobject_ptr.hpp"

namespace veltrane {

void FitCaptionToWidth(GtkLabel* label, int width) {
  int natural_width = 0, natural_height = 0;
  // A layout of the widget's own font, without the label's attributes: the caption's own size.
  const GObjectPtr<PangoLayout> own(
      gtk_widget_create_pango_layout(GTK_WIDGET(label), gtk_label_get_text(label)));
  pango_layout_get_pixel_size(own.get(), &natural_width, &natural_height);
  double scale = 1.0;
  if (natural_width > width) scale = static_cast<double>(width) / natural_width;
  // Hinted type does not shrink in proportion: a caption scaled to its box's width can come out a
  // pixel wider, so it is shrunk a step further until it fits.
  for (int step = 0; step < 8; ++step) {
    g_autoptr(PangoAttrList) attributes = pango_attr_list_new();
    if (scale < 1.0) pango_attr_list_insert(attributes, pango_attr_scale_new(scale));
    gtk_label_set_attributes(label, attributes);
    // The label asks for its layout's logical width rounded up, as GTK measures it: rounded to
    // the nearest, a caption half a pixel too wide would pass here and widen its box.
    PangoRectangle logical{};
    pango_layout_get_extents(gtk_label_get_layout(label), nullptr, &logical);
    const int fitted_width = PANGO_PIXELS_CEIL(logical.width);
    if (fitted_width <= width) return;
    scale *= static_cast<double>(width - 1) / fitted_width;
  }
}

}  // namespace veltrane
