#include "app/accessible_activation.hpp"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "glib/guarded.hpp"

namespace veltrane {

namespace {

// Generous: the registry answers in milliseconds, more slowly on a loaded machine under the
// sanitizers.
constexpr gint64 kBound = 10 * G_TIME_SPAN_SECOND;
constexpr guint kLookEveryMs = 25;
constexpr guint kTellEveryMs = 100;
constexpr int kCallTimeoutMs = 2000;

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

using Reply = std::function<void(GVariant*)>;

void OnReply(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Reply> done(static_cast<Reply*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) (*done)(reply);
}

// One method call. `done` has the reply, or null where the call failed; it is not called once
// the cancellable is cancelled, so it may use what owns the cancellable.
void Call(GDBusConnection* bus, GCancellable* cancellable, const char* destination,
          const char* path, const char* interface, const char* method, GVariant* parameters,
          const char* reply_type, Reply done) {
  g_dbus_connection_call(bus, destination, path, interface, method, parameters,
                         reply_type != nullptr ? G_VARIANT_TYPE(reply_type) : nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable,
                         Guarded<&OnReply>, new Reply(std::move(done)));
}

}  // namespace

AccessibleActivation::AccessibleActivation(GtkWindow* window)
    : m_window(window),
      m_deadline(g_get_monotonic_time() + kBound),
      m_cancellable(g_cancellable_new()) {
#if !GTK_CHECK_VERSION(4, 10, 0)
  return;
#endif
  // Where GTK finds the bus, bar the X root window's note of it, which names the same bus.
  if (const char* address = g_getenv("AT_SPI_BUS_ADDRESS"); address != nullptr && *address) {
    Connect(address);
    return;
  }
  g_bus_get(G_BUS_TYPE_SESSION, m_cancellable.get(), Guarded<&AccessibleActivation::OnSessionBus>,
            this);
}

void AccessibleActivation::OnSessionBus(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  const GObjectPtr<GDBusConnection> session(g_bus_get_finish(result, &error));
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (cancelled || !session) return;
  auto* self = static_cast<AccessibleActivation*>(data);
  Call(session.get(), self->m_cancellable.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
       "GetAddress", nullptr, "(s)", [self](GVariant* reply) {
         if (reply == nullptr) return;
         const char* address = nullptr;
         g_variant_get(reply, "(&s)", &address);
         self->Connect(address);
       });
}

AccessibleActivation::~AccessibleActivation() { Stop(); }

void AccessibleActivation::Connect(const char* address) {
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, m_cancellable.get(), Guarded<&AccessibleActivation::OnConnected>, this);
}

void AccessibleActivation::OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_finish(result, &error));
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (cancelled || !bus) return;
  auto* self = static_cast<AccessibleActivation*>(data);
  self->m_bus = std::move(bus);
  self->AskListeners();
}

// GTK's connection is known by this process's id; until GTK has connected there is none.
void AccessibleActivation::FindGtk() {
  Call(m_bus.get(), m_cancellable.get(), kBusName, kBusPath, kBusName, "ListNames", nullptr, "(as)",
       [this](GVariant* reply) {
         if (reply == nullptr) return Stop();
         const std::string own = g_dbus_connection_get_unique_name(m_bus.get());
         g_autoptr(GVariantIter) names = nullptr;
         g_variant_get(reply, "(as)", &names);
         auto left = std::make_shared<int>(0);
         const char* name = nullptr;
         while (g_variant_iter_next(names, "&s", &name)) {
           if (name[0] != ':' || own == name) continue;
           ++*left;
           Call(m_bus.get(), m_cancellable.get(), kBusName, kBusPath, kBusName,
                "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)",
                [this, left, candidate = std::string(name)](GVariant* pid) {
                  guint32 id = 0;
                  if (pid != nullptr) g_variant_get(pid, "(u)", &id);
                  if (id == static_cast<guint32>(getpid())) m_gtk_names.push_back(candidate);
                  if (--*left > 0) return;
                  if (m_gtk_names.empty())
                    return Later(&AccessibleActivation::FindGtk, kLookEveryMs);
                  AskCache();
                });
         }
         if (*left == 0) Later(&AccessibleActivation::FindGtk, kLookEveryMs);
       });
}

// GTK serves its cache once the registry has answered it, and registers the objects that
// waited for that answer before it serves anything.
void AccessibleActivation::AskCache() {
  auto left = std::make_shared<int>(static_cast<int>(m_gtk_names.size()));
  auto served = std::make_shared<bool>(false);
  for (const std::string& name : m_gtk_names) {
    Call(m_bus.get(), m_cancellable.get(), name.c_str(), "/org/a11y/atspi/cache",
         "org.a11y.atspi.Cache", "GetItems", nullptr, nullptr,
         [this, left, served](GVariant* items) {
           *served = *served || items != nullptr;
           if (--*left > 0) return;
           if (!*served) return Later(&AccessibleActivation::AskCache, kLookEveryMs);
           Watch();
         });
  }
}

// GTK tells nothing while nobody listens, and neither is there anyone to tell; asked first, so
// that a desktop without a screen reader costs one call and no walk of GTK's objects.
void AccessibleActivation::AskListeners() {
  Call(m_bus.get(), m_cancellable.get(), "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
       "org.a11y.atspi.Registry", "GetRegisteredEvents", nullptr, "(a(ss))",
       [this](GVariant* listeners) {
         g_autoptr(GVariant) list =
             listeners != nullptr ? g_variant_get_child_value(listeners, 0) : nullptr;
         if (list == nullptr || g_variant_n_children(list) == 0) return Stop();
         FindGtk();
       });
}

// Once the bus has the watch's match rule, which a round trip after it ensures, a telling
// that reaches the bus reaches the watch too.
void AccessibleActivation::Watch() {
  m_heard = g_dbus_connection_signal_subscribe(
      m_bus.get(), nullptr, "org.a11y.atspi.Event.Window", "Activate", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, Guarded<&AccessibleActivation::OnActivated>, this, nullptr);
  Call(m_bus.get(), m_cancellable.get(), kBusName, kBusPath, kBusName, "GetId", nullptr, "(s)",
       [this](GVariant*) { Tell(); });
}

void AccessibleActivation::OnActivated(GDBusConnection*, const char* sender, const char*,
                                       const char*, const char*, GVariant*, gpointer data) {
  auto* self = static_cast<AccessibleActivation*>(data);
  const auto& gtk = self->m_gtk_names;
  if (std::find(gtk.begin(), gtk.end(), sender) != gtk.end()) self->Stop();
}

// GTK tells of the window's activation only while the window is active; until then, GTK's own
// telling as it becomes active is the one awaited.
void AccessibleActivation::Tell() {
#if GTK_CHECK_VERSION(4, 10, 0)
  if (gtk_window_is_active(m_window)) {
    gtk_accessible_update_platform_state(GTK_ACCESSIBLE(m_window),
                                         GTK_ACCESSIBLE_PLATFORM_STATE_ACTIVE);
  }
#endif
  Later(&AccessibleActivation::Tell, kTellEveryMs);
}

void AccessibleActivation::Later(void (AccessibleActivation::*next)(), guint milliseconds) {
  if (g_get_monotonic_time() > m_deadline) return Stop();
  m_next = next;
  m_later.StartTimeout<&AccessibleActivation::RunNext>(milliseconds, this);
}

void AccessibleActivation::RunNext(gpointer data) {
  auto* self = static_cast<AccessibleActivation*>(data);
  (self->*(self->m_next))();
}

// Replies still on their way are dropped.
void AccessibleActivation::Stop() {
  g_cancellable_cancel(m_cancellable.get());
  m_later.Stop();
  if (!m_bus) return;
  if (m_heard != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_heard);
  m_heard = 0;
  g_dbus_connection_close(m_bus.get(), nullptr, nullptr, nullptr);
  m_bus.reset();
}

}  // namespace veltrane
