#pragma once

#include <gtkmm/editable.h>
#include <gtkmm/entry.h>
#include <sigc++/trackable.h>

#include <string>

#include "app/field_text.hpp"

namespace veltrane {

// The text inside a field, where typing, pasting and dropping arrive and whose buffer holds
// what the field shows.
inline GtkEditable* DelegateOf(Gtk::Editable& field) {
  return gtk_editable_get_delegate(field.gobj());
}

// The text of a single-line field, whose character limit binds only what the user types or
// pastes. GTK's own max-length would also cut texts that the program sets, so it is not used.
class TypingLimit : public FieldText, public sigc::trackable {
 public:
  TypingLimit(Gtk::Editable& field, int typing_limit);
  TypingLimit(const TypingLimit&) = delete;
  TypingLimit& operator=(const TypingLimit&) = delete;

  std::string Text() const override { return m_field.get_text(); }
  void SetProgramText(const std::string& text) override;

 private:
  void on_delegate_insert_text(const Glib::ustring& text, int* position);

  Gtk::Editable& m_field;
  int m_typing_limit;
  bool m_program_is_setting = false;
  bool m_inserting_cut_text = false;
};

class LimitedEntry : public Gtk::Entry {
 public:
  explicit LimitedEntry(int typing_limit = 0) : m_limit(*this, typing_limit) {}
  FieldText& field_text() { return m_limit; }

 private:
  TypingLimit m_limit;
};

}  // namespace veltrane
