#include "app/limited_entry.hpp"

#include <glib-object.h>
#include <gtk/gtk.h>
#include <gtkmm/text.h>

namespace veltrane {

LimitedEntry::LimitedEntry(int typing_limit) : m_typing_limit(typing_limit) {
  // Typing and pasting reach the field through its inner text's insert-text signal.
  GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(gobj()));
  Gtk::Text* text = Glib::wrap(GTK_TEXT(delegate));
  text->signal_insert_text().connect(sigc::mem_fun(*this, &LimitedEntry::on_delegate_insert_text),
                                     false);
}

void LimitedEntry::SetProgramText(const std::string& text) {
  m_program_is_setting = true;
  set_text(text);
  m_program_is_setting = false;
}

void LimitedEntry::on_delegate_insert_text(const Glib::ustring& text, int* position) {
  if (m_typing_limit <= 0 || m_program_is_setting || m_inserting_cut_text) return;
  const int room = m_typing_limit - static_cast<int>(get_text().size());
  if (static_cast<int>(text.size()) <= room) return;

  GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(gobj()));
  g_signal_stop_emission_by_name(delegate, "insert-text");
  if (room <= 0) {
    gtk_widget_error_bell(GTK_WIDGET(gobj()));
    return;
  }
  // A paste that overflows keeps what fits, as a character-limited field does.
  const Glib::ustring fitting = text.substr(0, room);
  m_inserting_cut_text = true;
  gtk_editable_insert_text(delegate, fitting.c_str(), static_cast<int>(fitting.bytes()), position);
  m_inserting_cut_text = false;
}

}  // namespace veltrane
