#include "app/field_content.hpp"

#include <gtk/gtk.h>

#include "app/limited_entry.hpp"

namespace veltrane {

namespace {
// GTK's built-in context: the keyboard's own characters, dead keys and compose sequences, and
// nothing that leaves the process.
constexpr const char* kPlainInputMethod = "gtk-im-context-simple";

constexpr GtkInputHints kNumberHints =
    static_cast<GtkInputHints>(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI);
}  // namespace

void DeclareContent(Gtk::Editable& field, FieldContent content) {
  GtkText* text = GTK_TEXT(DelegateOf(field));
  switch (content) {
    case FieldContent::AccountNumber:
      gtk_text_set_input_purpose(text, GTK_INPUT_PURPOSE_DIGITS);
      gtk_text_set_input_hints(text, kNumberHints);
      break;
    case FieldContent::PhoneNumber:
      gtk_text_set_input_purpose(text, GTK_INPUT_PURPOSE_PHONE);
      gtk_text_set_input_hints(text, kNumberHints);
      break;
    case FieldContent::Password:
      // The service's passwords are digits; a PIN is digits that are not shown.
      gtk_text_set_input_purpose(text, GTK_INPUT_PURPOSE_PIN);
      gtk_text_set_input_hints(text,
                               static_cast<GtkInputHints>(kNumberHints | GTK_INPUT_HINT_PRIVATE));
      g_object_set(text, "im-module", kPlainInputMethod, nullptr);
      break;
  }
}

}  // namespace veltrane
