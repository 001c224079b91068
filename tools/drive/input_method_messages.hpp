#pragma once

// What the input methods' clients tell them, read from their buses' messages.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bus_monitor.hpp"
#include "chinese_input_method.hpp"

namespace veltrane::e2e {

// The input context that has the focus now, by its object path: the last one focused or handed
// keys, unless it lost the focus since; "" for none.
std::string FocusedPath(const std::vector<BusMessage>& messages, const std::string& interface);
// Whether the call sets an IBus context's ContentType property: GTK's purpose and hints, number
// for number.
bool IsIBusContentType(const BusMessage& message);
// The last call to that object that matches; null for none.
const BusMessage* LastCall(const std::vector<BusMessage>& messages, const std::string& path,
                           const std::function<bool(const BusMessage&)>& matches);
// The area that the call gives in its first four int32 arguments; nothing for no call.
std::optional<ChineseInputMethod::Area> AreaIn(const BusMessage* call);
// The key symbols (the first uint32) of the calls of those members.
std::vector<unsigned> KeysIn(const std::vector<BusMessage>& messages, const std::string& interface,
                             const std::set<std::string>& members);

}  // namespace veltrane::e2e
