#include "app/limited_entry.hpp"

#include <glib-object.h>
#include <gtk/gtk.h>
#include <gtkmm/text.h>

namespace veltrane {

TypingLimit::TypingLimit(Gtk::Editable& field, int typing_limit)
    : m_field(field), m_typing_limit(typing_limit) {
  // Typing and pasting reach the field through its inner text's insert-text signal.
  Gtk::Text* text = Glib::wrap(GTK_TEXT(DelegateOf(field)));
  text->signal_insert_text().connect(sigc::mem_fun(*this, &TypingLimit::on_delegate_insert_text),
                                     false);
}

void TypingLimit::SetProgramText(const std::string& text) {
  m_program_is_setting = true;
  m_field.set_text(text);
  m_program_is_setting = false;
}

void TypingLimit::on_delegate_insert_text(const Glib::ustring& text, int* position) {
  if (m_typing_limit <= 0 || m_program_is_setting || m_inserting_cut_text) return;
  const int room = m_typing_limit - static_cast<int>(m_field.get_text().size());
  if (static_cast<int>(text.size()) <= room) return;

  GtkEditable* delegate = DelegateOf(m_field);
  g_signal_stop_emission_by_name(delegate, "insert-text");
  if (room <= 0) {
    gtk_widget_error_bell(GTK_WIDGET(delegate));
    return;
  }
  // A paste that overflows keeps what fits, as a character-limited field does.
  const Glib::ustring fitting = text.substr(0, room);
  m_inserting_cut_text = true;
  gtk_editable_insert_text(delegate, fitting.c_str(), static_cast<int>(fitting.bytes()), position);
  m_inserting_cut_text = false;
}

}  // namespace veltrane
