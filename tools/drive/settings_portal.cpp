/*
 * Plays the desktop's settings portal on a test's session bus, with one setting that the test can
 * change while programs run. A thread of its own owns the connection and answers calls from its
 * main loop, while the test's thread changes the factor and emits the signal. The constructor
 * waits for the thread to report that it has the bus name, then writes a service file and waits
 * until the bus lists it. The mutex guards the factor, which both threads use, and the report from
 * the thread. Destruction stops the loop, which lets the thread take its objects off the bus and
 * close the connection.
 */
#include "settings_portal.hpp"

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bus_calls.hpp"
#include "processes.hpp"

namespace veltrane::e2e {

namespace {

// The one setting on offer; reads of any other namespace or key are answered with NotFound.
constexpr const char* kNamespace = "org.gnome.desktop.interface";
constexpr const char* kKey = "text-scaling-factor";
constexpr const char* kObjectPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";

// The order of the interfaces matters: Serve gives the first, Settings, its own handlers and all
// that follow kOtherInterfaces.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Inhibit">
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

// The portal's other interfaces, as far as GTK asks them of a program that is not sandboxed
// (4.20 and later ask at start): their versions, and the registration of its application id.
// Inhibit is there at version 0, none of its methods offered, so GTK watches the session
// without it.
const GDBusInterfaceVTable kOtherInterfaces = {
    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
       GDBusMethodInvocation* invocation, gpointer) {
      // Register is the only method declared among these interfaces and returns nothing, so an
      // empty reply fits without looking at the method's name.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    },
    [](GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar*,
       GError**, gpointer) -> GVariant* {
      // "version" is the only property declared, so the interface alone decides the value.
      return g_variant_new_uint32(g_str_has_suffix(interface, ".Inhibit") ? 0 : 1);
    },
    nullptr,
    {}};

// Whether a ReadAll pattern ("org.gnome.*", or a namespace itself) takes in the namespace.
bool Matches(const std::string& pattern, const std::string& name) {
  if (pattern.empty()) return true;
  // The star is cut off and the rest must be a prefix: "org.gnome.*" becomes "org.gnome.", which
  // "org.gnome.desktop.interface" starts with. rfind from position 0 looks at the beginning only.
  if (pattern.back() == '*') return name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == name;
}

}  // namespace

SettingsPortal::SettingsPortal(const SessionBus& bus, double text_scaling_factor)
    : m_factor(text_scaling_factor),
      m_service_file(bus.ServiceDirectory() + "/org.freedesktop.portal.Desktop.service") {
  // The address is copied into the thread's closure, so the thread does not depend on the bus
  // object's string.
  m_thread = std::thread([this, address = bus.address()] { Serve(address); });
  std::unique_lock<std::mutex> lock(m_mutex);
  // The thread's calls to the bus give up after 20 s at most.
  m_ready_changed.wait(lock, [this] { return m_ready; });
  if (!m_failure.empty()) {
    // The thread has ended by itself: it never runs its loop.
    const std::string failure = m_failure;
    lock.unlock();
    // The destructor does not run when the constructor throws, and destroying a std::thread that
    // is still joinable ends the program, so the join has to happen here.
    m_thread.join();
    throw std::runtime_error("no settings portal: " + failure);
  }
  lock.unlock();
  // Never started by the bus: the portal owns the name already.
  {
    // The inner block closes the stream, so the file is complete on disk before the bus is told to
    // read it.
    std::ofstream service(m_service_file, std::ios::trunc);
    service << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n";
  }
  // The bus does not watch that folder for files that come later: it reads it again when told.
  GVariant* reloaded = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReloadConfig", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, nullptr);
  // A failed reload is not reported here: the poll below finds out whether the name came to be
  // listed.
  if (reloaded != nullptr) g_variant_unref(reloaded);
  using namespace std::chrono_literals;
  if (!PollUntil([this] { return Listed(); }, 20s)) {
    // The thread is in its loop by now, so this path undoes by hand what the destructor would have
    // done, in the same order.
    g_main_loop_quit(m_loop);
    m_thread.join();
    std::remove(m_service_file.c_str());
    throw std::runtime_error("the session bus never listed the settings portal's service file");
  }
}

bool SettingsPortal::Listed() const {
  GVariant* reply = g_dbus_connection_call_sync(
      m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 20000,
      nullptr, nullptr);
  // A failed call counts as not listed yet, which leaves the poll free to try again.
  if (reply == nullptr) return false;
  g_autofree const gchar** names = nullptr;
  // The array is new but its strings still belong to the reply, so the reply is released only
  // after the loop has compared them.
  g_variant_get(reply, "(^a&s)", &names);
  bool listed = false;
  for (const gchar** name = names; name != nullptr && *name != nullptr; ++name) {
    listed = listed || g_strcmp0(*name, "org.freedesktop.portal.Desktop") == 0;
  }
  g_variant_unref(reply);
  return listed;
}

SettingsPortal::~SettingsPortal() {
  // The loop must end before the join, or the join would wait for ever. The connection and the
  // loop are released by the thread itself, so neither pointer may be used after this.
  g_main_loop_quit(m_loop);
  m_thread.join();
  std::remove(m_service_file.c_str());
}

double SettingsPortal::text_scaling_factor() const {
  // Called from the serving thread for each settings call as well as from the test's.
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_factor;
}

void SettingsPortal::SetTextScalingFactor(double factor) {
  {
    // The new factor is stored before the signal goes out, so a program that reads the setting
    // again on hearing it gets the new value. The lock is dropped before the bus is involved, so a
    // read being answered meanwhile does not wait on it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_factor = factor;
  }
  // With no destination named, the signal goes to every client that listens for it.
  g_dbus_connection_emit_signal(m_connection, nullptr, kObjectPath, kInterface, "SettingChanged",
                                g_variant_new("(ssv)", kNamespace, kKey,
                                              g_variant_new_double(factor)),
                                nullptr);
  // Returns once the signal has been written to the bus; whether a program has acted on it yet is
  // for the test to wait on.
  g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
}

void SettingsPortal::Serve(const std::string& address) {
  GMainContext* context = g_main_context_new();
  // GDBus delivers an object's calls in the context that was the thread's default when the object
  // was registered. The push must therefore come before any registration, and the loop must run on
  // this same context.
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  // Called exactly once, on success and failure alike, since the constructor waits on it without a
  // time limit. Setting everything under the lock also makes m_connection, written earlier,
  // visible to the constructor's thread.
  const auto report = [this, loop](const std::string& failure) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_loop = loop;
    m_failure = failure;
    m_ready = true;
    m_ready_changed.notify_all();
  };

  GError* error = nullptr;
  GDBusConnection* connection = NewBusConnection(address, &error);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  guint registration = 0;
  std::vector<guint> others;
  if (connection != nullptr) {
    m_connection = connection;
    static const GDBusInterfaceVTable vtable = {
        // Every method answers from the one setting.
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
          const double factor = static_cast<SettingsPortal*>(self)->text_scaling_factor();
          if (g_strcmp0(method, "ReadAll") == 0) {
            GVariantBuilder all;
            g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
            g_autofree const gchar** patterns = nullptr;
            g_variant_get(parameters, "(^a&s)", &patterns);
            // An empty list of patterns asks for every namespace.
            bool wanted = patterns == nullptr || patterns[0] == nullptr;
            for (const gchar** p = patterns; p != nullptr && *p != nullptr; ++p) {
              wanted = wanted || Matches(*p, kNamespace);
            }
            // When no pattern matches, the reply is an empty dictionary and not an error.
            // Otherwise a factor of 1.5 comes back as {'org.gnome.desktop.interface':
            // {'text-scaling-factor': <1.5>}}.
            if (wanted) {
              GVariantBuilder keys;
              g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
              g_variant_builder_add(&keys, "{sv}", kKey, g_variant_new_double(factor));
              g_variant_builder_add(&all, "{sa{sv}}", kNamespace, &keys);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
            return;
          }
          const gchar* name_space = nullptr;
          const gchar* key = nullptr;
          // Read and ReadOne take the same two strings, so both are handled from here on. The
          // strings are borrowed from the parameters and need no freeing.
          g_variant_get(parameters, "(&s&s)", &name_space, &key);
          if (g_strcmp0(name_space, kNamespace) != 0 || g_strcmp0(key, kKey) != 0) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return;
          }
          GVariant* value = g_variant_new_double(factor);
          // Read, the first version's method, wraps the value once more.
          if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
          g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
           gpointer) -> GVariant* { return g_variant_new_uint32(2); },
        nullptr,
        {}};
    // The objects are registered before the name is requested, so a program that sees the name
    // appear finds them already answering.
    registration = g_dbus_connection_register_object(connection, kObjectPath,
                                                     node->interfaces[0], &vtable, this, nullptr,
                                                     &error);
    for (int i = 1; registration != 0 && node->interfaces[i] != nullptr; ++i) {
      others.push_back(g_dbus_connection_register_object(
          connection, kObjectPath, node->interfaces[i], &kOtherInterfaces, nullptr, nullptr,
          &error));
      // Zero marks the whole set as failed: it ends the loop and skips the request for the name,
      // and the error then goes into the report.
      if (others.back() == 0) registration = 0;
    }
  }
  if (registration != 0) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
    guint32 owned = 0;
    if (reply != nullptr) {
      g_variant_get(reply, "(u)", &owned);
      g_variant_unref(reply);
    }
    // The call itself succeeds even when the name belongs to someone else, so the answer has to be
    // checked too; 1 means that this connection is now the owner. An error from the call is kept
    // and not overwritten.
    if (error == nullptr && owned != 1) {
      error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_EXISTS, "the name has another owner");
    }
  }
  // An empty message means success. The report comes before the loop starts, as the constructor is
  // still waiting for it.
  report(error != nullptr ? error->message : "");
  if (error == nullptr) g_main_loop_run(loop);
  g_clear_error(&error);

  // Reached after the loop was quit and after a failed start alike, so each step checks what was
  // really set up.
  if (registration != 0) g_dbus_connection_unregister_object(connection, registration);
  for (const guint other : others) {
    if (other != 0) g_dbus_connection_unregister_object(connection, other);
  }
  if (connection != nullptr) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_dbus_node_info_unref(node);
  g_main_loop_unref(loop);
  // The context is popped on the thread that pushed it, and only after the connection that used it
  // has been closed.
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

}  // namespace veltrane::e2e
