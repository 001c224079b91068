#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace veltrane::testing {

// Runs the main loop until the condition holds or the timeout passes; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Lets pending layout and drawing happen.
inline void Settle(std::chrono::milliseconds span = std::chrono::milliseconds(100)) {
  WaitUntil([] { return false; }, span);
}

}  // namespace veltrane::testing
