#include "app/window_icon.hpp"

#include <gtk/gtk.h>

#include "app/identity.hpp"
#include "glib/gobject_ptr.hpp"

namespace veltrane {

namespace {

// Any lookup reads the whole theme; GTK allows lookups off the main thread once the theme is
// set up, as its own early read does.
void ReadIconTheme(GTask* task, gpointer theme, gpointer, GCancellable*) {
  gtk_icon_theme_has_icon(GTK_ICON_THEME(theme), kApplicationId);
  g_task_return_boolean(task, TRUE);
}

}  // namespace

void ShowWindowIcon(GApplication* application) {
  // The application would add the same icons again as it starts, which drops the theme once
  // more, to be read on the main thread as the window maps. Nothing else lies under its
  // resource path.
  g_application_set_resource_base_path(application, nullptr);
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  // Built in, so that the window has its icon before it is installed as well. Adding the path
  // drops what GTK's own early read found, hence the read of our own after it.
  gtk_icon_theme_add_resource_path(theme, kIconResourcePath);
  gtk_window_set_default_icon_name(kApplicationId);
  const GObjectPtr<GTask> task(g_task_new(theme, nullptr, nullptr, nullptr));
  g_task_run_in_thread(task.get(), &ReadIconTheme);
}

}  // namespace veltrane
