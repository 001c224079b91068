#pragma once

#include <functional>

namespace veltrane {

// Where a C++ exception goes that a handler let escape: never on into GTK's C frames. The
// handler given is called inside the catch block, so it may rethrow to learn what failed.
void SetEscapedFailureHandler(std::function<void()> handler);
void HandleEscapedFailure();

}  // namespace veltrane
