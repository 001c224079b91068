#include "app/password_entry.hpp"

#include <string.h>

namespace veltrane {

namespace {
constexpr gunichar kMask = U'*';

// The byte where the character at `offset` starts, or the end.
std::string::size_type ByteAt(const std::string& text, guint offset) {
  const glong length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  // Clamping to the end keeps the callers' ranges inside the string.
  if (offset >= static_cast<guint>(length)) return text.size();
  return g_utf8_offset_to_pointer(text.c_str(), offset) - text.c_str();
}
}  // namespace

MaskedText::MaskedText(GtkWidget* field, TypingLimit& limit) : m_field(field), m_limit(limit) {
  // Whatever is typed, pasted, dropped or set reaches the field through its inner text's
  // insert-text; every removal, by any way, goes through the buffer.
  GtkEditable* delegate = DelegateOf(field);
  m_insert_text = Connect<&MaskedText::OnDelegateInsertText>(delegate, "insert-text", this);
  m_deleted_text = Connect<&MaskedText::OnBufferDeletedText>(
      gtk_text_get_buffer(GTK_TEXT(delegate)), "deleted-text", this, G_CONNECT_AFTER);
}

void MaskedText::OnDelegateInsertText(GtkEditable*, const char* text, int length, int* position,
                                      gpointer self) {
  static_cast<MaskedText*>(self)->on_delegate_insert_text(text, length, position);
}

void MaskedText::OnBufferDeletedText(GtkEntryBuffer*, guint position, guint count, gpointer self) {
  static_cast<MaskedText*>(self)->on_buffer_deleted_text(position, count);
}

// Unlike a plain memset before the memory is freed, explicit_bzero is not optimised away.
MaskedText::~MaskedText() { explicit_bzero(m_secret.data(), m_secret.size()); }

void MaskedText::on_delegate_insert_text(const char* text, int length, int* position) {
  // The mask's own insertion emits insert-text again and must go through to the field, not into
  // m_secret.
  if (m_inserting_mask) return;
  GtkEditable* delegate = DelegateOf(m_field);
  g_signal_stop_emission_by_name(delegate, "insert-text");
  const std::size_t bytes = length < 0 ? strlen(text) : static_cast<std::size_t>(length);
  m_secret.insert(ByteAt(m_secret, static_cast<guint>(*position)), text, bytes);
  // One asterisk per character, whatever its byte length, or later positions would no longer match
  // m_secret.
  const std::string mask(g_utf8_strlen(text, static_cast<gssize>(bytes)), static_cast<char>(kMask));
  m_inserting_mask = true;
  gtk_editable_insert_text(delegate, mask.c_str(), static_cast<int>(mask.size()), position);
  m_inserting_mask = false;
}

void MaskedText::on_buffer_deleted_text(guint position, guint count) {
  const auto from = ByteAt(m_secret, position);
  // In "aé1", deleting one character at position 1 gives bytes 1 to 3, since "é" takes two.
  const auto to = ByteAt(m_secret, position + count);
  explicit_bzero(m_secret.data() + from, to - from);
  m_secret.erase(from, to - from);
}

LimitedPasswordEntry::LimitedPasswordEntry(int typing_limit)
    : m_entry(AdoptNew(gtk_password_entry_new())),
      m_limit(m_entry.get(), typing_limit),
      m_masked(m_entry.get(), m_limit) {
  gtk_text_set_invisible_char(GTK_TEXT(DelegateOf(m_entry.get())), kMask);
}

}  // namespace veltrane
