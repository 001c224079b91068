/*
 * Reads and drives the widgets of a running program through AT-SPI, the desktop's accessibility
 * interface. Each request finds the application anew by its process id and walks its tree depth
 * first, so no node is held between calls. Listing the tree and acting on a node by index share
 * that walk, and so count alike. A node or application that can't be found gives an empty or false
 * answer, while failing to reach the bus or to register a listener throws. Events are counted by a
 * listener whose callback runs as the main context is iterated.
 */
#include "accessibility_client.hpp"

#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <glib.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

namespace {

// libatspi hands out accessibles with a reference for the caller to drop; Owned drops it on every
// way out of a walk.
struct Unref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using Owned = std::unique_ptr<AtspiAccessible, Unref>;

// Takes over a string the caller must free, copies it and frees it; null, as after a failed call,
// becomes "".
std::string Taken(gchar* text) {
  g_autofree gchar* owned = text;
  return owned != nullptr ? owned : "";
}

// The error of a call is dropped: a node that vanished mid-walk reads as empty.
template <typename Call>
auto Quietly(Call call) {
  // Each call gets an error that starts as null, as GLib requires, and that is freed on return.
  g_autoptr(GError) error = nullptr;
  return call(&error);
}

Owned ApplicationOf(pid_t pid) {
  const Owned desktop(atspi_get_desktop(0));
  const int count =
      Quietly([&](GError** e) { return atspi_accessible_get_child_count(desktop.get(), e); });
  for (int i = 0; i < count; ++i) {
    // The child may be null if an application left after the count was taken; it is passed over.
    Owned app(Quietly(
        [&](GError** e) { return atspi_accessible_get_child_at_index(desktop.get(), i, e); }));
    if (app && Quietly([&](GError** e) { return atspi_accessible_get_process_id(app.get(), e); }) ==
                   static_cast<guint>(pid)) {
      return app;
    }
  }
  return nullptr;
}

// Each property is a separate call, so a node that goes away halfway through is described in part.
// Interfaces a node lacks leave their fields as AccessibleNode sets them.
AccessibleNode Describe(AtspiAccessible* node, int depth) {
  AccessibleNode described;
  described.depth = depth;
  described.role =
      Taken(Quietly([&](GError** e) { return atspi_accessible_get_role_name(node, e); }));
  described.name = Taken(Quietly([&](GError** e) { return atspi_accessible_get_name(node, e); }));
  described.description =
      Taken(Quietly([&](GError** e) { return atspi_accessible_get_description(node, e); }));
  if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
    const int count = Quietly([&](GError** e) { return atspi_action_get_n_actions(action, e); });
    for (int i = 0; i < count; ++i) {
      described.actions.push_back(
          Taken(Quietly([&](GError** e) { return atspi_action_get_action_name(action, i, e); })));
    }
    g_object_unref(action);
  }
  if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
    // The box is plain allocated memory, not an object, hence g_free; its position is relative to
    // the window, not the screen.
    if (AtspiRect* box = Quietly([&](GError** e) {
          return atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, e);
        })) {
      described.extents = AccessibleNode::Box{box->x, box->y, box->width, box->height};
      g_free(box);
    }
    g_object_unref(component);
  }
  if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
    described.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    described.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
  }
  return described;
}

// Visits every node below the application, depth first, until the visitor returns true.
bool Walk(AtspiAccessible* node, int depth,
          const std::function<bool(AtspiAccessible*, int)>& visit) {
  // The starting node is visited too, at depth 0, before its children.
  if (visit(node, depth)) return true;
  const int count = Quietly([&](GError** e) { return atspi_accessible_get_child_count(node, e); });
  // Nodes at depth 32 are visited but their children aren't, which ends the walk even if a tree
  // contains itself.
  for (int i = 0; i < count && depth < 32; ++i) {
    const Owned child(
        Quietly([&](GError** e) { return atspi_accessible_get_child_at_index(node, i, e); }));
    if (child && Walk(child.get(), depth + 1, visit)) return true;
  }
  return false;
}

// The first node with the role and name below the application, or none.
Owned Find(pid_t pid, const std::string& role, const std::string& name) {
  const Owned app = ApplicationOf(pid);
  Owned found;
  if (!app) return found;
  Walk(app.get(), 0, [&](AtspiAccessible* node, int depth) {
    const AccessibleNode described = Describe(node, depth);
    if (described.role != role || described.name != name) return false;
    // The walk drops its own reference to the node as it unwinds, so the result needs one more to
    // outlive it.
    found.reset(static_cast<AtspiAccessible*>(g_object_ref(node)));
    return true;
  });
  return found;
}

// False covers a node without actions, a name that isn't among them and a call that failed. After
// a failed call the search goes on to a later action of the same name.
bool DoAction(AtspiAccessible* node, const std::string& name) {
  AtspiAction* action = atspi_accessible_get_action_iface(node);
  if (action == nullptr) return false;
  bool done = false;
  const int count = Quietly([&](GError** e) { return atspi_action_get_n_actions(action, e); });
  for (int i = 0; i < count && !done; ++i) {
    if (Taken(Quietly([&](GError** e) { return atspi_action_get_action_name(action, i, e); })) ==
        name) {
      done = Quietly([&](GError** e) { return atspi_action_do_action(action, i, e); });
    }
  }
  g_object_unref(action);
  return done;
}

}  // namespace

AccessibilityClient::AccessibilityClient(const std::string& session_bus_address,
                                         const std::string& display) {
  // libatspi asks the session bus for the accessibility bus, after the display's AT_SPI_BUS
  // property and the environment: both must be this session's.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", session_bus_address.c_str(), TRUE);
  // An empty display removes the variable, so that one inherited from the caller's desktop isn't
  // used instead.
  if (display.empty()) {
    g_unsetenv("DISPLAY");
  } else {
    g_setenv("DISPLAY", display.c_str(), TRUE);
  }
  g_unsetenv("AT_SPI_BUS_ADDRESS");
  // atspi_init returns 0 on success and 1 if it was already initialised; only higher values are
  // errors.
  if (atspi_init() > 1) throw std::runtime_error("cannot reach the accessibility bus");
}

std::vector<AccessibleNode> AccessibilityClient::Tree(pid_t pid) const {
  std::vector<AccessibleNode> nodes;
  const Owned app = ApplicationOf(pid);
  if (!app) return nodes;
  Walk(app.get(), 0, [&](AtspiAccessible* node, int depth) {
    nodes.push_back(Describe(node, depth));
    // Never stops the walk, so the application comes first at depth 0 and each parent stands
    // before its children.
    return false;
  });
  return nodes;
}

bool AccessibilityClient::WaitForApplication(pid_t pid, std::chrono::milliseconds timeout) const {
  // An application that hasn't registered gives 0 nodes and one with nothing below it yet gives 1;
  // the wait ends once it has a child.
  return PollUntil([&] { return Tree(pid).size() > 1; }, timeout, std::chrono::milliseconds(100));
}

bool AccessibilityClient::Invoke(pid_t pid, const std::string& role, const std::string& name,
                                 const std::string& action) const {
  const Owned node = Find(pid, role, name);
  return node && DoAction(node.get(), action);
}

// The index is a position in what Tree returns, 0 being the application itself. It fits only while
// the tree stays as it was when listed, since the nodes are counted afresh here.
bool AccessibilityClient::InvokeAt(pid_t pid, std::size_t index, std::size_t action_index) const {
  const Owned app = ApplicationOf(pid);
  if (!app) return false;
  std::size_t at = 0;
  bool done = false;
  Walk(app.get(), 0, [&](AtspiAccessible* node, int) {
    if (at++ != index) return false;
    if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
      done = Quietly([&](GError** e) {
        return atspi_action_do_action(action, static_cast<int>(action_index), e);
      });
      g_object_unref(action);
    }
    // The walk ends at the indexed node even if it has no actions; done then stays false.
    return true;
  });
  return done;
}

// An empty string may mean no such node, no text interface or an empty text; the caller can't tell
// which.
std::string AccessibilityClient::TextOf(pid_t pid, const std::string& role,
                                        const std::string& name) const {
  const Owned node = Find(pid, role, name);
  if (!node) return "";
  AtspiText* text = atspi_accessible_get_text_iface(node.get());
  if (text == nullptr) return "";
  const int count = Quietly([&](GError** e) { return atspi_text_get_character_count(text, e); });
  std::string content =
      Taken(Quietly([&](GError** e) { return atspi_text_get_text(text, 0, count, e); }));
  g_object_unref(text);
  return content;
}

std::string AccessibilityClient::DescriptionOf(pid_t pid, const std::string& role,
                                               const std::string& name) const {
  const Owned node = Find(pid, role, name);
  return node ? Describe(node.get(), 0).description : "";
}

namespace {

// One call to the bus on the client's own connection, answered: the bus has then taken every
// message sent before it, the new listener's match rule among them (libatspi sends it without
// waiting), so that an event raised from now on is not routed before the rule is in place.
void RoundTripToTheBus() {
  DBusConnection* bus = atspi_get_a11y_bus();
  if (bus == nullptr) return;
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId");
  if (call == nullptr) return;
  // Waits at most 5000 ms. A missing reply is let pass, since the call matters only for its place
  // in the order of messages.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 5000, nullptr);
  dbus_message_unref(call);
  if (reply != nullptr) dbus_message_unref(reply);
}

}  // namespace

// The listener keeps a bare pointer to this object, so the counter must stay at one address for as
// long as it is registered.
EventCounter::EventCounter(const std::string& type) : m_type(type) {
  m_listener = atspi_event_listener_new(
      [](AtspiEvent* event, void* self) {
        auto* counter = static_cast<EventCounter*>(self);
        ++counter->m_count;
        // Events without a string are counted but add no text, so m_texts can be shorter than
        // m_count and the two don't line up by index.
        if (G_VALUE_HOLDS_STRING(&event->any_data)) {
          const char* text = g_value_get_string(&event->any_data);
          counter->m_texts.emplace_back(text != nullptr ? text : "");
        }
        // libatspi gives the callback its own copy of the event, to be freed here.
        g_boxed_free(ATSPI_TYPE_EVENT, event);
      },
      this, nullptr);
  if (!Quietly([&](GError** e) {
        return atspi_event_listener_register(m_listener, m_type.c_str(), e);
      })) {
    throw std::runtime_error("cannot listen for " + m_type);
  }
  RoundTripToTheBus();
}

// Deregistered under the same type it was registered with, before the listener's reference is
// dropped.
EventCounter::~EventCounter() {
  Quietly(
      [&](GError** e) { return atspi_event_listener_deregister(m_listener, m_type.c_str(), e); });
  g_object_unref(m_listener);
}

// The count isn't reset: with 2 events already in, WaitFor(3) waits for one more. The result may
// be above at_least, or below it after a timeout, so the caller has to compare.
int EventCounter::WaitFor(int at_least, std::chrono::milliseconds timeout) {
  PollUntil(
      [&] {
        // Runs all that is pending without blocking, as the callback gets its turn only from the
        // main context, and then looks at the count.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return m_count >= at_least;
      },
      timeout, std::chrono::milliseconds(20));
  return m_count;
}

}  // namespace veltrane::e2e
