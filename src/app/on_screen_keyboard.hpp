#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "glib/signal_connection.hpp"

namespace veltrane {

// A phone's on-screen keyboard: it rises for every field once the user taps one, the password
// included, and nothing composes the password.
//
// The password field composes with GTK's plain context, so that no composing input method (IBus,
// Fcitx) ever sees it; on Wayland that also means no text input, and no keyboard rises. Where the
// session's input method is squeekboard alone (Phosh: `sm.puri.OSK0` on the session bus, and no
// Fcitx there, the one composing input method that a wlroots compositor can also take), the
// field speaks the compositor's text input instead: squeekboard rises with its PIN layout and
// sends the digits; what the protocol carries of the field is its purpose and the mask. Back to
// the plain context as soon as Fcitx comes or squeekboard goes.
//
// There too, the number fields keep the plain context until the user first taps a field: the
// first of them has the focus at the start, and the keyboard would rise over a window that the
// user has not touched yet. The focus itself stays where it is.
class OnScreenKeyboard {
 public:
  OnScreenKeyboard(GtkWidget* password_field, std::vector<GtkWidget*> number_fields);
  ~OnScreenKeyboard();
  OnScreenKeyboard(const OnScreenKeyboard&) = delete;
  OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnKeyboardAppeared(GDBusConnection* bus, const char* name, const char* owner,
                                 gpointer self);
  static void OnKeyboardVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void OnComposerAppeared(GDBusConnection* bus, const char* name, const char* owner,
                                 gpointer self);
  static void OnComposerVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void OnFieldPressed(GtkGestureClick* click, int presses, double x, double y,
                             gpointer self);
  void Choose();

  GtkWidget* m_password;
  std::vector<GtkWidget*> m_numbers;
  bool m_keyboard = false;
  int m_composers = 0;
  bool m_tapped = false;
  bool m_password_on_text_input = false;  // its plain context is set elsewhere first
  bool m_numbers_held = false;
  guint m_keyboard_watch = 0;
  guint m_fcitx5_watch = 0;
  guint m_fcitx4_watch = 0;
  std::vector<SignalConnection> m_presses;
};

}  // namespace veltrane
