#pragma once

#include <glib-object.h>

#include <type_traits>
#include <utility>

#include "glib/escaped_failure.hpp"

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
      g_signal_handler_disconnect(m_instance, m_id);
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

template <typename Signature>
struct Trampoline;

template <typename R, typename... Args>
struct Trampoline<R(Args...)> {
  template <typename F>
  static R Call(Args... args, gpointer functor) {
    try {
      return (*static_cast<F*>(functor))(args...);
    } catch (...) {
      HandleEscapedFailure();
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
};

template <typename F>
void Delete(gpointer functor, GClosure*) {
  delete static_cast<F*>(functor);
}

}  // namespace signal_detail

// Connects `handler` to the signal, whose C handler has the arguments of `Signature` (the
// instance first, the user data left out). An exception escaping the handler goes to
// HandleEscapedFailure.
template <typename Signature, typename F>
[[nodiscard]] SignalConnection Connect(gpointer instance, const char* signal, F handler,
                                       GConnectFlags flags = G_CONNECT_DEFAULT) {
  using Functor = std::decay_t<F>;
  const gulong id = g_signal_connect_data(
      instance, signal,
      reinterpret_cast<GCallback>(&signal_detail::Trampoline<Signature>::template Call<Functor>),
      new Functor(std::move(handler)), &signal_detail::Delete<Functor>, flags);
  return SignalConnection(instance, id);
}

}  // namespace veltrane
