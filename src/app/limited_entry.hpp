#pragma once

#include <gtkmm/editable.h>
#include <gtkmm/entry.h>
#include <gtkmm/passwordentry.h>
#include <sigc++/trackable.h>

#include <string>

namespace veltrane {

// The text of a single-line field, whose character limit binds only what the user types or
// pastes. GTK's own max-length would also cut texts that the program sets, so it is not used.
class TypingLimit : public sigc::trackable {
 public:
  TypingLimit(Gtk::Editable& field, int typing_limit);
  TypingLimit(const TypingLimit&) = delete;
  TypingLimit& operator=(const TypingLimit&) = delete;

  std::string Text() const { return m_field.get_text(); }
  void SetProgramText(const std::string& text);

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
  TypingLimit& limit() { return m_limit; }

 private:
  TypingLimit m_limit;
};

// A password field as assistive technology and input methods know one: not spoken as it is
// typed, not spell-checked, not learnt. Masked with "*".
class LimitedPasswordEntry : public Gtk::PasswordEntry {
 public:
  explicit LimitedPasswordEntry(int typing_limit);
  TypingLimit& limit() { return m_limit; }

 private:
  TypingLimit m_limit;
};

}  // namespace veltrane
