#pragma once

// Method calls on a D-Bus bus given by its address, as the tests' own clients make them.

#include <gio/gio.h>

#include <memory>
#include <string>

namespace veltrane::e2e {

using OwnedConnection = std::unique_ptr<GDBusConnection, decltype(&g_object_unref)>;
using OwnedVariant = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

// A client's connection to the message bus at the address; null, with `error` set, if none.
GDBusConnection* NewBusConnection(const std::string& address, GError** error);
// The same, owned; throws with D-Bus's reason.
OwnedConnection ConnectToBus(const std::string& address);

// A method call; takes a floating `parameters`. Throws with the method and D-Bus's reason.
OwnedVariant CallOnBus(GDBusConnection* connection, const char* name, const char* path,
                       const char* interface, const char* method, GVariant* parameters,
                       int timeout_ms = 20000);
// One call on a connection of its own, for callers that keep none.
OwnedVariant CallOnce(const std::string& address, const char* name, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      int timeout_ms = 20000);

}  // namespace veltrane::e2e
