#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bus_monitor.hpp"

namespace veltrane::e2e {

class SessionBus;

// A Chinese input method as a Chinese user runs one, in the test's own session: its pinyin
// engine on, in half- or full-width mode, with folders of its own and its bus watched.
class ChineseInputMethod {
 public:
  enum class Width { kHalf, kFull };
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };

  virtual ~ChineseInputMethod() = default;
  virtual std::string Name() const = 0;
  // What a program needs in its environment to type through it.
  virtual std::map<std::string, std::string> ProgramEnvironment() const = 0;
  // Keys to press once in a field before typing, for the width asked for; "" if it starts so.
  virtual std::string WidthKeys() const = 0;
  // The key symbols that clients handed it, in order, presses and releases.
  std::vector<unsigned> KeysReceived() const;
  // What the field that has its focus declared: "digits", "phone", "password", "pin",
  // "no-spellcheck", "no-emoji", "private"; "free-form" if it declared nothing; nothing while no
  // field of a client has its focus.
  std::set<std::string> DeclaredByFocused() const;
  // Whether some context of a client has declared that: the client's fields are in touch.
  bool SomeContextDeclares(const std::string& word) const;
  // The text cursor's area on the screen, as the client with its focus said last.
  std::optional<Area> CursorArea() const;
  // The folders where it keeps what it learns, its settings and its logs.
  const std::vector<std::string>& Folders() const { return m_folders; }
  BusMonitor& monitor() { return *m_monitor; }

 protected:
  // How its clients talk to it on its bus.
  struct Protocol {
    std::string context_interface;
    std::set<std::string> key_members;
    std::set<std::string> cursor_members;
    // A client's declaration of what its field holds, and what it says.
    std::function<bool(const BusMessage&)> is_declaration;
    std::function<std::set<std::string>(const BusMessage&)> declared_in;
  };

  explicit ChineseInputMethod(Protocol protocol);
  // Its environment: the display, the session bus and folders of its own.
  std::map<std::string, std::string> OwnEnvironment(const std::string& display,
                                                    const SessionBus& bus) const;
  std::string ConfigFolder() const { return m_folders[0]; }

  Protocol m_protocol;
  std::vector<std::string> m_folders;  // config, cache, data, home
  std::unique_ptr<BusMonitor> m_monitor;
};

// IBus with ibus-libpinyin, on a bus of its own, as GNOME runs it; Fcitx 5 with its pinyin
// engine, on the session bus. Each returns once the engine is on; throws if it cannot start.
std::unique_ptr<ChineseInputMethod> StartIBus(const std::string& display, const SessionBus& bus,
                                              ChineseInputMethod::Width width);
std::unique_ptr<ChineseInputMethod> StartFcitx5(const std::string& display, const SessionBus& bus,
                                                ChineseInputMethod::Width width);

// The version of IBus installed, as "1.5.27", and whether it is that one or a later one.
std::string IBusVersion();
bool IBusIsAtLeast(int major, int minor, int micro);

}  // namespace veltrane::e2e
