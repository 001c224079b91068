#pragma once

// Reads and works the built program through the real accessibility stack (AT-SPI), as a screen
// reader does: the program's tree, its names, roles, descriptions, texts and actions.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct _AtspiEventListener;

namespace veltrane::e2e {

struct AccessibleNode {
  std::string role;  // AT-SPI's role name: "push button", "password text", ...
  std::string name;
  std::string description;
  std::vector<std::string> actions;
  bool focused = false;
  bool showing = false;
  int depth = 0;
  // The node's box in the window's logical pixels, where it has one.
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Box> extents;
};

class AccessibilityClient {
 public:
  // Connects to the accessibility bus of that session and X display ("" for none). It sets the
  // process's environment for libatspi, so make it before any thread starts.
  AccessibilityClient(const std::string& session_bus_address, const std::string& display);

  // The tree of the application of that process, depth first; empty until it has registered.
  std::vector<AccessibleNode> Tree(pid_t pid) const;
  // Waits for the application to appear with at least one window.
  bool WaitForApplication(pid_t pid, std::chrono::milliseconds timeout) const;
  // Invokes the action of the first node with the role and name; false if there is none.
  bool Invoke(pid_t pid, const std::string& role, const std::string& name,
              const std::string& action) const;
  // Invokes the action by its index on the node at that position of Tree(); false if none.
  bool InvokeAt(pid_t pid, std::size_t node, std::size_t action) const;
  // The text that the node's Text interface gives, "" if it has none.
  std::string TextOf(pid_t pid, const std::string& role, const std::string& name) const;
  // The description of the first node with the role and name.
  std::string DescriptionOf(pid_t pid, const std::string& role, const std::string& name) const;
};

// Counts the AT-SPI events of one type ("object:property-change:accessible-description",
// "object:announcement", "object:text-changed:insert") that reach this process from its making
// on, as a screen reader hears them, and keeps the text that each carries.
class EventCounter {
 public:
  explicit EventCounter(const std::string& type);
  ~EventCounter();
  EventCounter(const EventCounter&) = delete;
  EventCounter& operator=(const EventCounter&) = delete;
  // Takes the events that have arrived; waits until at least `at_least` have.
  int WaitFor(int at_least, std::chrono::milliseconds timeout);
  // The texts of the events taken so far.
  const std::vector<std::string>& Texts() const { return m_texts; }

 private:
  std::string m_type;
  _AtspiEventListener* m_listener = nullptr;
  int m_count = 0;
  std::vector<std::string> m_texts;
};

}  // namespace veltrane::e2e
