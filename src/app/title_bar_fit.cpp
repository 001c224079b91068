#include "app/title_bar_fit.hpp"

namespace veltrane {

namespace {

// The header bar that GTK made for the window's own decoration, if it made one.
GtkHeaderBar* DecorationOf(GtkWidget* window) {
  for (GtkWidget* child = gtk_widget_get_first_child(window); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_HEADER_BAR(child)) return GTK_HEADER_BAR(child);
  }
  return nullptr;
}

constexpr int kShortestTitleCharacters = 5;

}  // namespace

TitleBarFit::TitleBarFit(GtkWindow* window)
    : m_window(window), m_title(AdoptNew(gtk_label_new(gtk_window_get_title(window)))) {
  // As GTK's own title: one line, shortened at its end, never narrower than a few characters.
  GtkLabel* title = GTK_LABEL(m_title.get());
  gtk_widget_add_css_class(m_title.get(), "title");
  gtk_label_set_single_line_mode(title, TRUE);
  gtk_label_set_ellipsize(title, PANGO_ELLIPSIZE_END);
  gtk_label_set_width_chars(title, kShortestTitleCharacters);
  // It asks for no more than its shortest form, and takes whatever the buttons leave it.
  gtk_label_set_max_width_chars(title, kShortestTitleCharacters);
  gtk_widget_set_hexpand(m_title.get(), TRUE);
  m_title_changed =
      Connect<&TitleBarFit::OnTitleChanged>(window, "notify::title", this, G_CONNECT_AFTER);
  m_realized = Connect<&TitleBarFit::OnRealize>(window, "realize", this, G_CONNECT_AFTER);
}

void TitleBarFit::OnTitleChanged(GtkWindow* window, GParamSpec*, gpointer self) {
  const char* text = gtk_window_get_title(window);
  gtk_label_set_text(GTK_LABEL(static_cast<TitleBarFit*>(self)->m_title.get()),
                     text != nullptr ? text : "");
}

void TitleBarFit::OnRealize(GtkWidget* window, gpointer self) {
  auto* fit = static_cast<TitleBarFit*>(self);
  GtkHeaderBar* decoration = DecorationOf(window);
  if (decoration == nullptr || gtk_widget_get_parent(fit->m_title.get()) != nullptr) return;
  gtk_header_bar_set_title_widget(decoration, fit->m_title.get());
}

}  // namespace veltrane
