#include "app/password_entry.hpp"

#include <gtk/gtk.h>
#include <gtkmm/text.h>
#include <string.h>

namespace veltrane {

namespace {
constexpr gunichar kMask = U'*';

// The byte where the character at `offset` starts, or the end.
std::string::size_type ByteAt(const std::string& text, guint offset) {
  const glong length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  if (offset >= static_cast<guint>(length)) return text.size();
  return g_utf8_offset_to_pointer(text.c_str(), offset) - text.c_str();
}
}  // namespace

MaskedText::MaskedText(Gtk::Editable& field, TypingLimit& limit) : m_field(field), m_limit(limit) {
  // Whatever is typed, pasted, dropped or set reaches the field through its inner text's
  // insert-text; every removal, by any way, goes through the buffer.
  Gtk::Text* text = Glib::wrap(GTK_TEXT(DelegateOf(field)));
  text->signal_insert_text().connect(sigc::mem_fun(*this, &MaskedText::on_delegate_insert_text),
                                     false);
  text->get_buffer()->signal_deleted_text().connect(
      sigc::mem_fun(*this, &MaskedText::on_buffer_deleted_text));
}

MaskedText::~MaskedText() { explicit_bzero(m_secret.data(), m_secret.size()); }

void MaskedText::on_delegate_insert_text(const Glib::ustring& text, int* position) {
  if (m_inserting_mask) return;
  GtkEditable* delegate = DelegateOf(m_field);
  g_signal_stop_emission_by_name(delegate, "insert-text");
  m_secret.insert(ByteAt(m_secret, static_cast<guint>(*position)), text.raw());
  const Glib::ustring mask(text.size(), kMask);
  m_inserting_mask = true;
  gtk_editable_insert_text(delegate, mask.c_str(), static_cast<int>(mask.bytes()), position);
  m_inserting_mask = false;
}

void MaskedText::on_buffer_deleted_text(guint position, guint count) {
  const auto from = ByteAt(m_secret, position);
  const auto to = ByteAt(m_secret, position + count);
  explicit_bzero(m_secret.data() + from, to - from);
  m_secret.erase(from, to - from);
}

LimitedPasswordEntry::LimitedPasswordEntry(int typing_limit)
    : m_limit(*this, typing_limit), m_masked(*this, m_limit) {
  GtkText* text = GTK_TEXT(DelegateOf(*this));
  gtk_text_set_invisible_char(text, kMask);
}

}  // namespace veltrane
