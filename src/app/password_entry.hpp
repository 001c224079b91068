#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/field_text.hpp"
#include "app/limited_entry.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// What the user typed into a masked field, kept by the program alone and in memory only. The
// field itself holds one "*" for each character, so GTK, assistive technology (its text, its
// text-changed events, its selection), input methods and the clipboard meet only the mask: a
// screen reader cannot speak the password, whatever it reads.
class MaskedText : public FieldText {
 public:
  MaskedText(GtkWidget* field, TypingLimit& limit);
  ~MaskedText() override;
  MaskedText(const MaskedText&) = delete;
  MaskedText& operator=(const MaskedText&) = delete;

  std::string Text() const override { return m_secret; }
  void SetProgramText(const std::string& text) override { m_limit.SetProgramText(text); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnDelegateInsertText(GtkEditable* delegate, const char* text, int length,
                                   int* position, gpointer self);
  static void OnBufferDeletedText(GtkEntryBuffer* buffer, guint position, guint count,
                                  gpointer self);
  void on_delegate_insert_text(const char* text, int length, int* position);
  void on_buffer_deleted_text(guint position, guint count);

  GtkWidget* m_field;
  TypingLimit& m_limit;
  std::string m_secret;
  bool m_inserting_mask = false;
  SignalConnection m_insert_text;
  SignalConnection m_deleted_text;
};

// A password field as assistive technology knows one: not spoken as it is typed. Masked with "*".
class LimitedPasswordEntry {
 public:
  explicit LimitedPasswordEntry(int typing_limit);
  LimitedPasswordEntry(const LimitedPasswordEntry&) = delete;
  LimitedPasswordEntry& operator=(const LimitedPasswordEntry&) = delete;

  GtkWidget* widget() const { return m_entry.get(); }
  FieldText& field_text() { return m_masked; }

 private:
  GObjectPtr<GtkWidget> m_entry;
  TypingLimit m_limit;  // made first: it sees an insertion before the mask takes its place
  MaskedText m_masked;
};

}  // namespace veltrane
