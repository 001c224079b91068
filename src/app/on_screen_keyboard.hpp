#pragma once

#include <gtk/gtk.h>

namespace veltrane {

// Lets a phone's on-screen keyboard rise for the password field, and nothing else near it.
// The field composes with GTK's plain context, so that no composing input method (IBus, Fcitx)
// ever sees the password; on Wayland that also means no text input, and no keyboard rises. Where
// the session's input method is squeekboard alone (Phosh: `sm.puri.OSK0` on the session bus,
// and no Fcitx there, the one composing input method that a wlroots compositor can also take),
// the field speaks the compositor's text input instead: squeekboard rises with its PIN layout
// and sends the digits as keys; what the protocol carries of the field is its purpose and the
// mask. Back to the plain context as soon as Fcitx comes or squeekboard goes.
class OnScreenKeyboard {
 public:
  explicit OnScreenKeyboard(GtkWidget* password_field);
  ~OnScreenKeyboard();
  OnScreenKeyboard(const OnScreenKeyboard&) = delete;
  OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

 private:
  static void OnKeyboardAppeared(GDBusConnection* bus, const char* name, const char* owner,
                                 gpointer self);
  static void OnKeyboardVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void OnComposerAppeared(GDBusConnection* bus, const char* name, const char* owner,
                                 gpointer self);
  static void OnComposerVanished(GDBusConnection* bus, const char* name, gpointer self);
  void Choose();

  GtkWidget* m_field;
  bool m_keyboard = false;
  int m_composers = 0;
  bool m_compositor_text_input = false;  // the field's plain context is set elsewhere first
  guint m_keyboard_watch = 0;
  guint m_fcitx5_watch = 0;
  guint m_fcitx4_watch = 0;
};

}  // namespace veltrane
