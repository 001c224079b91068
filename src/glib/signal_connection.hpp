#pragma once

#include <glib-object.h>

#include <tuple>
#include <type_traits>
#include <utility>

#include "glib/guarded.hpp"

namespace veltrane {

// One handler of a GObject signal, disconnected when this goes, unless its object went first.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : m_instance(G_OBJECT(instance)), m_id(id) {
    g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this == &other) return *this;
    Disconnect();
    if (other.m_instance != nullptr) {
      m_instance = other.m_instance;
      m_id = other.m_id;
      g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&other.m_instance));
      g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
      other.m_instance = nullptr;
      other.m_id = 0;
    }
    return *this;
  }
  ~SignalConnection() { Disconnect(); }

  bool Connected() const {
    return m_instance != nullptr && g_signal_handler_is_connected(m_instance, m_id);
  }
  void Disconnect() {
    if (m_instance == nullptr) return;
    // An object being disposed has dropped its handlers already.
    if (g_signal_handler_is_connected(m_instance, m_id)) {
      g_clear_signal_handler(&m_id, m_instance);
    }
    g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
    m_instance = nullptr;
    m_id = 0;
  }

 private:
  GObject* m_instance = nullptr;
  gulong m_id = 0;
};

namespace signal_detail {

template <typename Function>
struct Handler;

template <typename R, typename Instance, typename... Args>
struct Handler<R (*)(Instance, Args...)> {
  using Last = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;
  static constexpr bool kTakesUserDataLast = sizeof...(Args) > 0 && std::is_same_v<Last, gpointer>;
};

}  // namespace signal_detail

// Connects `OnSignal`, a function with the signal's own C signature (the instance first, the
// user data last), to the signal of `instance`, with `data` as its user data. An exception
// escaping it goes to HandleEscapedFailure.
template <auto OnSignal>
[[nodiscard]] SignalConnection Connect(gpointer instance, const char* signal, gpointer data,
                                       GConnectFlags flags = G_CONNECT_DEFAULT) {
  static_assert(signal_detail::Handler<decltype(OnSignal)>::kTakesUserDataLast,
                "a handler takes its instance first and its user data, a gpointer, last");
  const gulong id =
      g_signal_connect_data(instance, signal, G_CALLBACK(Guarded<OnSignal>), data, nullptr, flags);
  return SignalConnection(instance, id);
}

// Connects `OnSignal` as Connect does, with `object` as its user data, for as long as both
// live: GLib disconnects it when either goes, so that the handler never outlives its object.
template <auto OnSignal>
void ConnectObject(gpointer instance, const char* signal, gpointer object,
                   GConnectFlags flags = G_CONNECT_DEFAULT) {
  static_assert(signal_detail::Handler<decltype(OnSignal)>::kTakesUserDataLast,
                "a handler takes its instance first and its user data, a gpointer, last");
  g_signal_connect_object(instance, signal, G_CALLBACK(Guarded<OnSignal>), object, flags);
}

}  // namespace veltrane
