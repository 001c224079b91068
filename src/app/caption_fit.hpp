#pragma once

#include <gtkmm/label.h>

namespace veltrane {

// Shrinks the type of a caption wider than its label until it fits the label's box, or lets it
// be at its own size where it fits. Worked out again whenever the text size changes, once GTK
// has given the label its new font.
void FitCaptionToWidth(Gtk::Label& label, int width);

}  // namespace veltrane
