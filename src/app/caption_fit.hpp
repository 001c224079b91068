#pragma once

#include <gtk/gtk.h>

namespace veltrane {

// Shrinks the type of a caption wider than its label until it fits the label's box, or lets it
// be at its own size where it fits. Worked out again whenever the text size changes, once GTK
// has given the label its new font.
void FitCaptionToWidth(GtkLabel* label, int width);

}  // namespace veltrane
