#pragma once

#include <gtkmm/passwordentry.h>
#include <sigc++/trackable.h>

#include <string>

#include "app/field_text.hpp"
#include "app/limited_entry.hpp"

namespace veltrane {

// What the user typed into a masked field, kept by the program alone and in memory only. The
// field itself holds one "*" for each character, so GTK, assistive technology (its text, its
// text-changed events, its selection), input methods and the clipboard meet only the mask: a
// screen reader cannot speak the password, whatever it reads.
class MaskedText : public FieldText, public sigc::trackable {
 public:
  MaskedText(Gtk::Editable& field, TypingLimit& limit);
  ~MaskedText() override;
  MaskedText(const MaskedText&) = delete;
  MaskedText& operator=(const MaskedText&) = delete;

  std::string Text() const override { return m_secret; }
  void SetProgramText(const std::string& text) override { m_limit.SetProgramText(text); }

 private:
  void on_delegate_insert_text(const Glib::ustring& text, int* position);
  void on_buffer_deleted_text(guint position, guint count);

  Gtk::Editable& m_field;
  TypingLimit& m_limit;
  std::string m_secret;
  bool m_inserting_mask = false;
};

// A password field as assistive technology knows one: not spoken as it is typed. Masked with "*".
class LimitedPasswordEntry : public Gtk::PasswordEntry {
 public:
  explicit LimitedPasswordEntry(int typing_limit);
  FieldText& field_text() { return m_masked; }

 private:
  TypingLimit m_limit;  // made first: it sees an insertion before the mask takes its place
  MaskedText m_masked;
};

}  // namespace veltrane
