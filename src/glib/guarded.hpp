#pragma once

#include <type_traits>

#include "glib/escaped_failure.hpp"

namespace veltrane {

namespace guarded_detail {

template <auto Function>
struct Guard;

template <typename R, typename... Args, R (*Function)(Args...)>
struct Guard<Function> {
  static R Call(Args... args) {
    try {
      return Function(args...);
    } catch (...) {
      HandleEscapedFailure();
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
};

}  // namespace guarded_detail

// `Function` as GLib or GTK calls it back: the same signature, but an exception escaping it goes
// to HandleEscapedFailure, never on into their C frames.
template <auto Function>
inline constexpr auto Guarded = &guarded_detail::Guard<Function>::Call;

}  // namespace veltrane
