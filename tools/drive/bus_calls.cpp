/*
 * Makes blocking D-Bus method calls through GIO and turns each GError into a std::runtime_error
 * that carries its message. CallOnce opens a connection with ConnectToBus, hands it to CallOnBus
 * and drops it on return, while a caller with several calls keeps one connection and uses
 * CallOnBus directly.
 */
#include "bus_calls.hpp"

#include <stdexcept>

namespace veltrane::e2e {

namespace {

// Takes ownership of `error`, which must not be null; the message is copied into the returned
// string before the GError is freed.
std::string TakeMessage(GError* error) {
  g_autoptr(GError) owned = error;
  return owned->message;
}

}  // namespace

GDBusConnection* NewBusConnection(const std::string& address, GError** error) {
  // The message-bus flag makes GIO send the Hello call that a bus daemon demands before any other.
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error);
}

OwnedConnection ConnectToBus(const std::string& address) {
  GError* error = nullptr;
  OwnedConnection connection(NewBusConnection(address, &error), &g_object_unref);
  if (!connection) throw std::runtime_error("cannot reach the bus: " + TakeMessage(error));
  return connection;
}

OwnedVariant CallOnBus(GDBusConnection* connection, const char* name, const char* path,
                       const char* interface, const char* method, GVariant* parameters,
                       int timeout_ms) {
  GError* error = nullptr;
  OwnedVariant reply(g_dbus_connection_call_sync(connection, name, path, interface, method,
                                                 parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                 timeout_ms, nullptr, &error),
                     &g_variant_unref);
  if (!reply) {
    throw std::runtime_error(std::string(interface) + "." + method + ": " + TakeMessage(error));
  }
  return reply;
}

OwnedVariant CallOnce(const std::string& address, const char* name, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      int timeout_ms) {
  OwnedConnection connection(nullptr, &g_object_unref);
  // On a floating variant the ref_sink and unref pair frees it; on one the caller already owns,
  // the pair cancels out.
  try {
    connection = ConnectToBus(address);
  } catch (...) {
    // Taken all the same, as a call that failed would have taken it.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    throw;
  }
  return CallOnBus(connection.get(), name, path, interface, method, parameters, timeout_ms);
}

}  // namespace veltrane::e2e
