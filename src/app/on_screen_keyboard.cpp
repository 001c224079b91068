#include "app/on_screen_keyboard.hpp"

#include <gdk/wayland/gdkwayland.h>

#include <utility>

#include "app/limited_entry.hpp"
#include "glib/guarded.hpp"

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

// Whether squeekboard is on the session bus now: asked once, before the window shows, so that the
// first field's focus does not raise the keyboard before the watch has answered.
bool SqueekboardRuns() {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kSqueekboard), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) g_variant_get(reply, "(b)", &owned);
  return owned;
}

void UseInputMethod(GtkWidget* field, const char* name) {
  g_object_set(DelegateOf(field), "im-module", name, nullptr);
}
}  // namespace

OnScreenKeyboard::OnScreenKeyboard(GtkWidget* password_field,
                                   std::vector<GtkWidget*> number_fields)
    : m_password(password_field), m_numbers(std::move(number_fields)) {
  // Only a Wayland compositor relays a field to an on-screen keyboard this way.
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(password_field))) return;
  for (GtkWidget* field : m_numbers) {
    GtkGesture* press = gtk_gesture_click_new();
    // Before the field takes the focus from the press.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    m_presses.push_back(Connect<&OnScreenKeyboard::OnFieldPressed>(press, "pressed", this));
    gtk_widget_add_controller(field, GTK_EVENT_CONTROLLER(press));
  }
  GtkGesture* press = gtk_gesture_click_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
  m_presses.push_back(Connect<&OnScreenKeyboard::OnFieldPressed>(press, "pressed", this));
  gtk_widget_add_controller(password_field, GTK_EVENT_CONTROLLER(press));

  m_keyboard = SqueekboardRuns();
  Choose();
  m_keyboard_watch = Watch(kSqueekboard, Guarded<&OnScreenKeyboard::OnKeyboardAppeared>,
                           Guarded<&OnScreenKeyboard::OnKeyboardVanished>, this);
  m_fcitx5_watch = Watch("org.fcitx.Fcitx5", Guarded<&OnScreenKeyboard::OnComposerAppeared>,
                         Guarded<&OnScreenKeyboard::OnComposerVanished>, this);
  m_fcitx4_watch = Watch("org.fcitx.Fcitx", Guarded<&OnScreenKeyboard::OnComposerAppeared>,
                         Guarded<&OnScreenKeyboard::OnComposerVanished>, this);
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

void OnScreenKeyboard::OnFieldPressed(GtkGestureClick*, int, double, double, gpointer self) {
  static_cast<OnScreenKeyboard*>(self)->m_tapped = true;
  static_cast<OnScreenKeyboard*>(self)->Choose();
}

// Only a change touches a field: GTK hides the pointer as a text's context changes, and warns
// where the display has no seat (a compositor with no input), which a phone's never lacks.
void OnScreenKeyboard::Choose() {
  const bool keyboard_only = m_keyboard && m_composers == 0;
  if (keyboard_only != m_password_on_text_input) {
    m_password_on_text_input = keyboard_only;
    UseInputMethod(m_password, keyboard_only ? kCompositorTextInput : kPlainInputMethod);
  }
  const bool hold = keyboard_only && !m_tapped;
  if (hold != m_numbers_held) {
    m_numbers_held = hold;
    // Released, they take GTK's own choice again, as everywhere else.
    for (GtkWidget* field : m_numbers) UseInputMethod(field, hold ? kPlainInputMethod : nullptr);
  }
}

}  // namespace veltrane
