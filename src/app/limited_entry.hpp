#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/field_text.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The text inside a field, where typing, pasting and dropping arrive and whose buffer holds
// what the field shows.
inline GtkEditable* DelegateOf(GtkWidget* field) {
  return gtk_editable_get_delegate(GTK_EDITABLE(field));
}

// The text of a single-line field, whose character limit binds only what the user types or
// pastes. GTK's own max-length would also cut texts that the program sets, so it is not used.
class TypingLimit : public FieldText {
 public:
  TypingLimit(GtkWidget* field, int typing_limit);
  TypingLimit(const TypingLimit&) = delete;
  TypingLimit& operator=(const TypingLimit&) = delete;

  std::string Text() const override { return gtk_editable_get_text(GTK_EDITABLE(m_field)); }
  void SetProgramText(const std::string& text) override;

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnDelegateInsertText(GtkEditable* delegate, const char* text, int length,
                                   int* position, gpointer self);
  void on_delegate_insert_text(const char* text, int length, int* position);

  GtkWidget* m_field;
  int m_typing_limit;
  bool m_program_is_setting = false;
  bool m_inserting_cut_text = false;
  SignalConnection m_insert_text;
};

class LimitedEntry {
 public:
  explicit LimitedEntry(int typing_limit = 0)
      : m_entry(AdoptNew(gtk_entry_new())), m_limit(m_entry.get(), typing_limit) {}
  LimitedEntry(const LimitedEntry&) = delete;
  LimitedEntry& operator=(const LimitedEntry&) = delete;

  GtkWidget* widget() const { return m_entry.get(); }
  FieldText& field_text() { return m_limit; }

 private:
  GObjectPtr<GtkWidget> m_entry;
  TypingLimit m_limit;
};

}  // namespace veltrane
