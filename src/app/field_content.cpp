#include "app/field_content.hpp"

#include <gtk/gtk.h>

#include "app/limited_entry.hpp"
#include "glib/guarded.hpp"

namespace veltrane {

namespace {
// GTK's built-in context: the keyboard's own characters, dead keys and compose sequences, and
// nothing that leaves the process.
constexpr const char* kPlainInputMethod = "gtk-im-context-simple";

void UsePlainInputMethod(GtkText* text) {
  g_object_set(text, "im-module", kPlainInputMethod, nullptr);
}

void OnSeatAdded(GdkDisplay*, GdkSeat*, gpointer text) { UsePlainInputMethod(GTK_TEXT(text)); }

// GTK's text hides the pointer as its context changes, and warns where the display has no seat
// to hide it on (a compositor with no input, as in a headless session). With no seat no key can
// come either, so the change waits for the first.
void UsePlainInputMethodOnceKeysCanCome(GtkText* text) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(text));
  if (gdk_display_get_default_seat(display) != nullptr) {
    UsePlainInputMethod(text);
    return;
  }
  g_signal_connect_object(display, "seat-added", G_CALLBACK(Guarded<&OnSeatAdded>), text,
                          G_CONNECT_DEFAULT);
}

constexpr GtkInputHints kNumberHints =
    static_cast<GtkInputHints>(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI);
}  // namespace

void DeclareContent(GtkWidget* field, FieldContent content) {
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
      UsePlainInputMethodOnceKeysCanCome(text);
      break;
  }
}

}  // namespace veltrane
