#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Where GTK draws the window's title bar itself (Wayland, or GTK_CSD=1 on X11), the title gives
// way to the form: it is shortened with an ellipsis, as window managers shorten a title, and
// never widens a window whose size is its form's, whatever buttons the desktop's layout puts
// beside it. Where the window manager draws the title bar, it is left alone.
#define VELTRANE_TYPE_FITTING_TITLE (veltrane_fitting_title_get_type())
G_DECLARE_FINAL_TYPE(VeltraneFittingTitle, veltrane_fitting_title, VELTRANE, FITTING_TITLE,
                     GtkWidget)

// The title of `window`, which it follows.
GtkWidget* veltrane_fitting_title_new(GtkWindow* window);
// Puts a fitting title into the title bar that GTK made for `window` as it was realized, if it
// made one and none is there yet.
void veltrane_fitting_title_put_in(GtkWindow* window);

G_END_DECLS
