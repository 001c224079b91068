#include "app/fitting_title.hpp"

#include "glib/signal_connection.hpp"

struct _VeltraneFittingTitle {
  GtkWidget parent_instance;

  GtkWidget* label;
};

G_DEFINE_FINAL_TYPE(VeltraneFittingTitle, veltrane_fitting_title, GTK_TYPE_WIDGET)

namespace {

constexpr int kShortestTitleCharacters = 5;

// The header bar that GTK made for the window's own decoration, if it made one.
GtkHeaderBar* DecorationOf(GtkWindow* window) {
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(window)); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_HEADER_BAR(child)) return GTK_HEADER_BAR(child);
  }
  return nullptr;
}

void ShowTitleOf(VeltraneFittingTitle* self, GtkWindow* window) {
  const char* text = gtk_window_get_title(window);
  gtk_label_set_text(GTK_LABEL(self->label), text != nullptr ? text : "");
}

void OnTitleChanged(GtkWindow* window, GParamSpec*, gpointer self) {
  ShowTitleOf(VELTRANE_FITTING_TITLE(self), window);
}

void Dispose(GObject* object) {
  g_clear_pointer(&VELTRANE_FITTING_TITLE(object)->label, gtk_widget_unparent);
  G_OBJECT_CLASS(veltrane_fitting_title_parent_class)->dispose(object);
}

}  // namespace

static void veltrane_fitting_title_class_init(VeltraneFittingTitleClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = Dispose;
  gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BIN_LAYOUT);
}

static void veltrane_fitting_title_init(VeltraneFittingTitle* self) {
  // As GTK's own title: one line, shortened at its end, never narrower than a few characters.
  self->label = gtk_label_new(nullptr);
  GtkLabel* label = GTK_LABEL(self->label);
  gtk_widget_add_css_class(self->label, "title");
  gtk_label_set_single_line_mode(label, TRUE);
  gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  gtk_label_set_width_chars(label, kShortestTitleCharacters);
  // It asks for no more than its shortest form, and takes whatever the buttons leave it.
  gtk_label_set_max_width_chars(label, kShortestTitleCharacters);
  gtk_widget_set_parent(self->label, GTK_WIDGET(self));
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
}

GtkWidget* veltrane_fitting_title_new(GtkWindow* window) {
  auto* self = VELTRANE_FITTING_TITLE(g_object_new(VELTRANE_TYPE_FITTING_TITLE, nullptr));
  ShowTitleOf(self, window);
  veltrane::ConnectObject<&OnTitleChanged>(window, "notify::title", self, G_CONNECT_AFTER);
  return GTK_WIDGET(self);
}

void veltrane_fitting_title_put_in(GtkWindow* window) {
  GtkHeaderBar* decoration = DecorationOf(window);
  if (decoration == nullptr ||
      VELTRANE_IS_FITTING_TITLE(gtk_header_bar_get_title_widget(decoration))) {
    return;
  }
  gtk_header_bar_set_title_widget(decoration, veltrane_fitting_title_new(window));
}
