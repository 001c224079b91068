// The floor the program is measured against: a bare GTK 4 window of the same size whose only
// content is one WebKitWebView with WebKit's default settings, clipped the same way and loading
// the same start page; one button loads the same call address, so that presses compare too.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "glib/gobject_ptr.hpp"
#include "layout/clip_frame.hpp"

namespace {

void LoadCall(GtkButton*, gpointer view) {
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), VELTRANE_BENCH_CALL_ADDRESS);
}

void Activate(GtkApplication* application, gpointer) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "floor 无限回拨");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* area = gtk_fixed_new();
  gtk_widget_set_size_request(area, 308, 186);
  GtkWidget* strip = veltrane_clip_frame_new();
  gtk_widget_set_size_request(strip, 265, 25);
  GtkWidget* view = webkit_web_view_new();
  veltrane_clip_frame_set_child(VELTRANE_CLIP_FRAME(strip), view);
  veltrane_clip_frame_move_child(VELTRANE_CLIP_FRAME(strip), -8, -16, 1032, 161);
  gtk_fixed_put(GTK_FIXED(area), strip, 16, 120);
  GtkWidget* dial = gtk_button_new_with_label("拨打");
  gtk_widget_set_size_request(dial, 57, 25);
  gtk_fixed_put(GTK_FIXED(area), dial, 216, 40);
  g_signal_connect(dial, "clicked", G_CALLBACK(LoadCall), view);
  gtk_window_set_child(GTK_WINDOW(window), area);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), VELTRANE_BENCH_START_PAGE);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main() {
  const veltrane::GObjectPtr<GtkApplication> application(
      gtk_application_new("net.veltrane.PhoneFloor", G_APPLICATION_NON_UNIQUE));
  g_signal_connect(application.get(), "activate", G_CALLBACK(Activate), nullptr);
  return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}
