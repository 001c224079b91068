#include "app/title_bar_fit.hpp"

#include <gtk/gtk.h>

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

}  // namespace

void TitleBarFit::Title::measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum,
                                       int& natural, int& minimum_baseline,
                                       int& natural_baseline) const {
  Gtk::Label::measure_vfunc(orientation, for_size, minimum, natural, minimum_baseline,
                            natural_baseline);
  if (orientation == Gtk::Orientation::HORIZONTAL) natural = minimum;
}

TitleBarFit::TitleBarFit(Gtk::Window& window) : m_window(window) {
  // As GTK's own title: one line, shortened at its end, never narrower than a few characters.
  m_title.add_css_class("title");
  m_title.set_single_line_mode(true);
  m_title.set_ellipsize(Pango::EllipsizeMode::END);
  m_title.set_width_chars(5);
  // It asks for no more than its shortest form, and takes whatever the buttons leave it.
  m_title.set_hexpand(true);
  window.property_title().signal_changed().connect(
      [this] { m_title.set_text(m_window.get_title()); });
  m_title.set_text(window.get_title());
  window.signal_realize().connect(sigc::mem_fun(*this, &TitleBarFit::OnRealize), true);
}

void TitleBarFit::OnRealize() {
  GtkHeaderBar* decoration = DecorationOf(GTK_WIDGET(m_window.gobj()));
  if (decoration == nullptr || m_title.get_parent() != nullptr) return;
  gtk_header_bar_set_title_widget(decoration, GTK_WIDGET(m_title.gobj()));
}

}  // namespace veltrane
