#include "glib/escaped_failure.hpp"

#include <exception>

namespace veltrane {

namespace {
std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void SetEscapedFailureHandler(std::function<void()> handler) { Handler() = std::move(handler); }

void HandleEscapedFailure() {
  if (Handler()) {
    Handler()();
  } else {
    std::terminate();
  }
}

}  // namespace veltrane
