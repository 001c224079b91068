/* The least a WebKitGTK program does before its start page's request, the benchmark's lower
 * bound: plain GTK in C, drawn in software as the program draws, one web view whose load is
 * asked for before anything else is built, then a window of the program's size with the view
 * clipped to the same strip, and one button where the program's 拨打 is that loads the same call
 * address, so that presses compare too. */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

/* Shows only a 265 × 25 window onto its child, which lies at (-8, -16), 1032 × 161. */
#define STRIP_TYPE (strip_get_type())
G_DECLARE_FINAL_TYPE(Strip, strip, VELTRANE, STRIP, GtkWidget)
struct _Strip {
  GtkWidget parent;
};
G_DEFINE_TYPE(Strip, strip, GTK_TYPE_WIDGET)

static void strip_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum,
                          int* natural, int* minimum_baseline, int* natural_baseline) {
  (void)widget;
  (void)for_size;
  *minimum = *natural = orientation == GTK_ORIENTATION_HORIZONTAL ? 265 : 25;
  *minimum_baseline = *natural_baseline = -1;
}

static void strip_size_allocate(GtkWidget* widget, int width, int height, int baseline) {
  (void)width;
  (void)height;
  (void)baseline;
  GtkWidget* child = gtk_widget_get_first_child(widget);
  if (child != NULL) {
    int ignored;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &ignored, NULL, NULL, NULL);
    gtk_widget_size_allocate(child, &(GtkAllocation){-8, -16, 1032, 161}, -1);
  }
}

static void strip_dispose(GObject* object) {
  GtkWidget* child;
  while ((child = gtk_widget_get_first_child(GTK_WIDGET(object))) != NULL) {
    gtk_widget_unparent(child);
  }
  G_OBJECT_CLASS(strip_parent_class)->dispose(object);
}

static void strip_class_init(StripClass* class) {
  G_OBJECT_CLASS(class)->dispose = strip_dispose;
  GTK_WIDGET_CLASS(class)->measure = strip_measure;
  GTK_WIDGET_CLASS(class)->size_allocate = strip_size_allocate;
}

static void strip_init(Strip* strip) {
  gtk_widget_set_overflow(GTK_WIDGET(strip), GTK_OVERFLOW_HIDDEN);
}

static void on_dial(GtkButton* button, gpointer view) {
  (void)button;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), VELTRANE_BENCH_CALL_ADDRESS);
}

static gboolean on_close(GtkWindow* window, gpointer loop) {
  (void)window;
  g_main_loop_quit(loop);
  return FALSE;
}

/* Software drawing, as the program draws; before GTK starts. */
void engine_minimum_prefer_software(void) {
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  g_setenv(gtk_get_minor_version() >= 16 ? "GDK_DISABLE" : "GDK_DEBUG",
           gtk_get_minor_version() >= 16 ? "gl" : "gl-disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

int engine_minimum_run(void) {
  gtk_init();

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, NULL);
  g_object_unref(settings);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), VELTRANE_BENCH_START_PAGE);

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "minimum 无限回拨");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* area = gtk_fixed_new();
  gtk_widget_set_size_request(area, 308, 186);
  GtkWidget* strip = g_object_new(STRIP_TYPE, NULL);
  gtk_widget_set_parent(view, strip);
  gtk_fixed_put(GTK_FIXED(area), strip, 16, 120);
  GtkWidget* dial = gtk_button_new_with_label("拨打");
  gtk_widget_set_size_request(dial, 57, 25);
  gtk_fixed_put(GTK_FIXED(area), dial, 216, 40);
  g_signal_connect(dial, "clicked", G_CALLBACK(on_dial), view);
  gtk_window_set_child(GTK_WINDOW(window), area);

  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_signal_connect(window, "close-request", G_CALLBACK(on_close), loop);
  gtk_window_present(GTK_WINDOW(window));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}

#ifndef ENGINE_MINIMUM_NO_MAIN
int main(void) {
  engine_minimum_prefer_software();
  return engine_minimum_run();
}
#endif
