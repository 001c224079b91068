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
    // The width that the label asks of its container, as GTK measures it: the layout's own
    // pixel size, rounded to the nearest, let a caption a pixel too wide pass (GTK 4.18 at a
    // phone's scale), and its box grew.
    int fitted_width = 0;
    gtk_widget_measure(GTK_WIDGET(label), GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &fitted_width,
                       nullptr, nullptr);
    if (fitted_width <= width) return;
    scale *= static_cast<double>(width - 1) / fitted_width;
  }
}

}  // namespace veltrane
