#include "app/limited_entry.hpp"

#include <string>

namespace veltrane {

TypingLimit::TypingLimit(GtkWidget* field, int typing_limit)
    : m_field(field), m_typing_limit(typing_limit) {
  // Typing and pasting reach the field through its inner text's insert-text signal.
  m_insert_text =
      Connect<&TypingLimit::OnDelegateInsertText>(DelegateOf(field), "insert-text", this);
}

void TypingLimit::OnDelegateInsertText(GtkEditable*, const char* text, int length, int* position,
                                       gpointer self) {
  static_cast<TypingLimit*>(self)->on_delegate_insert_text(text, length, position);
}

void TypingLimit::SetProgramText(const std::string& text) {
  m_program_is_setting = true;
  gtk_editable_set_text(GTK_EDITABLE(m_field), text.c_str());
  m_program_is_setting = false;
}

void TypingLimit::on_delegate_insert_text(const char* text, int length, int* position) {
  // A limit of zero or less means no limit.
  if (m_typing_limit <= 0 || m_program_is_setting || m_inserting_cut_text) return;
  const glong current = g_utf8_strlen(gtk_editable_get_text(GTK_EDITABLE(m_field)), -1);
  const glong inserted = g_utf8_strlen(text, length);
  // Counted in characters, not bytes: with a limit of 10 and 8 present, room is 2, so pasting
  // "abcd" inserts "ab".
  const glong room = m_typing_limit - current;
  if (inserted <= room) return;

  GtkEditable* delegate = DelegateOf(m_field);
  g_signal_stop_emission_by_name(delegate, "insert-text");
  if (room <= 0) {
    gtk_widget_error_bell(GTK_WIDGET(delegate));
    return;
  }
  // A paste that overflows keeps what fits, as a character-limited field does.
  const char* end = g_utf8_offset_to_pointer(text, room);
  m_inserting_cut_text = true;
  gtk_editable_insert_text(delegate, text, static_cast<int>(end - text), position);
  m_inserting_cut_text = false;
}

}  // namespace veltrane
