#pragma once

#include <gtk/gtk.h>

namespace veltrane {

enum class FieldContent { AccountNumber, PhoneNumber, Password };

// Tells input methods and on-screen keyboards what the field holds. A password's keys go to no
// input method at all: the field composes with GTK's own plain context, so no engine sees,
// composes, shows or learns them, whichever the desktop runs and wherever the focus came from.
void DeclareContent(GtkWidget* field, FieldContent content);

}  // namespace veltrane
