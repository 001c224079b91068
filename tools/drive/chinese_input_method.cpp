/*
 * Runs an input method's surroundings and tells what clients sent it, judged from the bus messages
 * that the monitor recorded. The protocol supplies the interface, member names and readers that
 * differ between input methods, and the free functions below apply them to the message list. State
 * such as the focused context is not stored but worked out by replaying the messages from the
 * start at each question. The questions need m_monitor to be set.
 */
#include "chinese_input_method.hpp"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "input_method_messages.hpp"
#include "processes.hpp"
#include "session_bus.hpp"

namespace veltrane::e2e {

ChineseInputMethod::ChineseInputMethod(Protocol protocol) : m_protocol(std::move(protocol)) {
  const std::string root = RunPath("input-method-" + std::to_string(std::rand()));
  for (const char* folder : {"config", "cache", "data", "home"}) {
    // The order of this list matters: OwnEnvironment picks the folders by index.
    m_folders.push_back(root + "/" + folder);
    std::filesystem::create_directories(m_folders.back());
  }
}

std::map<std::string, std::string> ChineseInputMethod::OwnEnvironment(const std::string& display,
                                                                      const SessionBus& bus) const {
  auto environment = bus.Environment();
  // Insert leaves a key that the bus's environment already holds, so the bus's value wins over the
  // one here.
  environment.insert({{"DISPLAY", display},
                      {"XDG_CONFIG_HOME", m_folders[0]},
                      {"XDG_CACHE_HOME", m_folders[1]},
                      {"XDG_DATA_HOME", m_folders[2]},
                      {"HOME", m_folders[3]},
                      {"LANG", "C.UTF-8"}});
  return environment;
}

std::vector<unsigned> ChineseInputMethod::KeysReceived() const {
  return KeysIn(m_monitor->Messages(), m_protocol.context_interface, m_protocol.key_members);
}

std::set<std::string> ChineseInputMethod::DeclaredByFocused() const {
  // Kept in a local, because `declaration` points into this vector.
  const auto messages = m_monitor->Messages();
  const std::string focused = FocusedPath(messages, m_protocol.context_interface);
  if (focused.empty()) return {};
  const BusMessage* declaration = LastCall(messages, focused, m_protocol.is_declaration);
  // A focused context that has declared nothing counts as "free-form", whereas no focus at all
  // gives the empty set above.
  return declaration == nullptr ? std::set<std::string>{"free-form"}
                                : m_protocol.declared_in(*declaration);
}

bool ChineseInputMethod::SomeContextDeclares(const std::string& word) const {
  for (const auto& message : m_monitor->Messages()) {
    // Looks at the calls of every context, focused or not, so a declaration still counts after its
    // context has lost the focus or been replaced by a later one.
    if (message.kind == "method call" && m_protocol.is_declaration(message) &&
        m_protocol.declared_in(message).count(word) > 0) {
      return true;
    }
  }
  return false;
}

std::optional<ChineseInputMethod::Area> ChineseInputMethod::CursorArea() const {
  const auto messages = m_monitor->Messages();
  // With nothing focused the path is empty; a method call always has a path, so none matches and
  // the result is nullopt.
  return AreaIn(LastCall(messages, FocusedPath(messages, m_protocol.context_interface),
                         [&](const BusMessage& message) {
                           return m_protocol.cursor_members.count(message.member) > 0;
                         }));
}

std::string FocusedPath(const std::vector<BusMessage>& messages, const std::string& interface) {
  std::string focused;
  for (const auto& message : messages) {
    if (message.kind != "method call" || message.interface != interface) continue;
    // A context takes keys only while focused, and Fcitx's clients send no FocusIn for the
    // field that has the focus as their context is made.
    if (message.member == "FocusIn" || message.member.rfind("ProcessKeyEvent", 0) == 0) {
      focused = message.path;
    }
    // Only the focused context can clear the focus. After FocusIn on /a, FocusIn on /b and a late
    // FocusOut on /a, the answer is still /b.
    if ((message.member == "FocusOut" || message.member == "Destroy" ||
         message.member == "DestroyIC") &&
        message.path == focused) {
      focused.clear();
    }
  }
  return focused;
}

bool IsIBusContentType(const BusMessage& message) {
  const auto names = message.ValuesOf("string");
  // The standard Set call on properties takes the interface, the property's name and the value, so
  // the second string is the property.
  return message.member == "Set" && names.size() >= 2 && names[1] == "ContentType";
}

// The result points into `messages`, so it is valid only while that vector lives unchanged; null
// if no call matches.
const BusMessage* LastCall(const std::vector<BusMessage>& messages, const std::string& path,
                           const std::function<bool(const BusMessage&)>& matches) {
  const BusMessage* last = nullptr;
  for (const auto& message : messages) {
    if (message.kind == "method call" && message.path == path && matches(message)) {
      last = &message;
    }
  }
  return last;
}

std::optional<ChineseInputMethod::Area> AreaIn(const BusMessage* call) {
  if (call == nullptr) return std::nullopt;
  const auto values = call->ValuesOf("int32");
  // The first four int32 values fill the area in order; with fewer there is no area, and further
  // ones are ignored.
  if (values.size() < 4) return std::nullopt;
  return ChineseInputMethod::Area{std::stoi(values[0]), std::stoi(values[1]), std::stoi(values[2]),
                                  std::stoi(values[3])};
}

std::vector<unsigned> KeysIn(const std::vector<BusMessage>& messages, const std::string& interface,
                             const std::set<std::string>& members) {
  std::vector<unsigned> keys;
  for (const auto& message : messages) {
    if (message.kind != "method call" || message.interface != interface ||
        members.count(message.member) == 0) {
      continue;
    }
    const auto values = message.ValuesOf("uint32");
    // The first uint32 of the call is taken as the key: arguments 97, 30 and 0 give 97. Each
    // matching call adds an entry, so a key that is sent twice stands twice.
    if (!values.empty()) keys.push_back(static_cast<unsigned>(std::stoul(values[0])));
  }
  return keys;
}

}  // namespace veltrane::e2e
