#pragma once

#include <gtkmm/label.h>

namespace veltrane {

// Colours, fonts and the compact control metrics that the window's small boxes need.
void ApplyForm1Style();

// Shrinks a caption's type until it fits its box, for a caption wider than its label.
void FitCaptionToWidth(Gtk::Label& label, int width);

}  // namespace veltrane
