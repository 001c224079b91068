#include "app/on_screen_keyboard.hpp"

#include <gdk/wayland/gdkwayland.h>

#include "app/limited_entry.hpp"

namespace veltrane {

namespace {
constexpr const char* kSqueekboard = "sm.puri.OSK0";
constexpr const char* kPlainInputMethod = "gtk-im-context-simple";
constexpr const char* kCompositorTextInput = "wayland";

guint Watch(const char* name, GBusNameAppearedCallback appeared,
            GBusNameVanishedCallback vanished, gpointer self) {
  return g_bus_watch_name(G_BUS_TYPE_SESSION, name, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared,
                          vanished, self, nullptr);
}
}  // namespace

OnScreenKeyboard::OnScreenKeyboard(GtkWidget* password_field) : m_field(password_field) {
  // Only a Wayland compositor relays a field to an on-screen keyboard this way.
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(password_field))) return;
  m_keyboard_watch = Watch(kSqueekboard, &OnScreenKeyboard::OnKeyboardAppeared,
                           &OnScreenKeyboard::OnKeyboardVanished, this);
  m_fcitx5_watch = Watch("org.fcitx.Fcitx5", &OnScreenKeyboard::OnComposerAppeared,
                         &OnScreenKeyboard::OnComposerVanished, this);
  m_fcitx4_watch = Watch("org.fcitx.Fcitx", &OnScreenKeyboard::OnComposerAppeared,
                         &OnScreenKeyboard::OnComposerVanished, this);
}

OnScreenKeyboard::~OnScreenKeyboard() {
  for (const guint watch : {m_keyboard_watch, m_fcitx5_watch, m_fcitx4_watch}) {
    if (watch != 0) g_bus_unwatch_name(watch);
  }
}

void OnScreenKeyboard::OnKeyboardAppeared(GDBusConnection*, const char*, const char*,
                                          gpointer self) {
  static_cast<OnScreenKeyboard*>(self)->m_keyboard = true;
  static_cast<OnScreenKeyboard*>(self)->Choose();
}

void OnScreenKeyboard::OnKeyboardVanished(GDBusConnection*, const char*, gpointer self) {
  static_cast<OnScreenKeyboard*>(self)->m_keyboard = false;
  static_cast<OnScreenKeyboard*>(self)->Choose();
}

// The watch says "vanished" first for a name that was never there: only what appeared counts.
void OnScreenKeyboard::OnComposerAppeared(GDBusConnection*, const char*, const char*,
                                          gpointer self) {
  ++static_cast<OnScreenKeyboard*>(self)->m_composers;
  static_cast<OnScreenKeyboard*>(self)->Choose();
}

void OnScreenKeyboard::OnComposerVanished(GDBusConnection*, const char*, gpointer self) {
  auto* keyboard = static_cast<OnScreenKeyboard*>(self);
  if (keyboard->m_composers > 0) --keyboard->m_composers;
  keyboard->Choose();
}

// Only a change touches the field: GTK hides the pointer as a text's context changes, and warns
// where the display has no seat (a compositor with no input), which a phone's never lacks.
void OnScreenKeyboard::Choose() {
  const bool keyboard_only = m_keyboard && m_composers == 0;
  if (keyboard_only == m_compositor_text_input) return;
  m_compositor_text_input = keyboard_only;
  g_object_set(DelegateOf(m_field), "im-module",
               keyboard_only ? kCompositorTextInput : kPlainInputMethod, nullptr);
}

}  // namespace veltrane
