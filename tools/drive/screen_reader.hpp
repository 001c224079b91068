#pragma once

// Orca, the screen reader that blind users of this desktop run, on a test's own display and
// session bus, with what it speaks read from its debug log, as a blind user would hear it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

class ScreenReader {
 public:
  // Starts Orca through the launcher that keeps its debug log line by line, with screen-reader
  // mode on for the session, in English whatever the test's locale, and with speech going to
  // no sound card. Returns once Orca has said that it is on; throws if it does not.
  ScreenReader(const std::string& display, const SessionBus& bus, const std::string& launcher);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Everything spoken so far, one utterance a line, in order.
  std::vector<std::string> Spoken() const;
  // Waits until an utterance from the `from`-th on contains the text; returns its index, or -1.
  int WaitToSpeak(const std::string& text, std::chrono::milliseconds timeout,
                  std::size_t from = 0) const;
  // Waits until Orca has handled every event that it queued and is handling none: an event
  // still waiting in its queue when the next key comes is taken for news of what the key did
  // (a caret move of the typing, for one, moves Orca's focus back without a word). A user
  // hears Orca out before the next key in the same way. False if it never catches up.
  bool WaitUntilCaughtUp(std::chrono::milliseconds timeout) const;
  // False where Orca said that it could not grab its modifier key, Insert, so that no command
  // with it (Insert+KP_Enter, say) reaches Orca. So it is with at-spi2-core 2.62 on the tests'
  // Xvfb display: its key grab names window 0x1, which the X server refuses.
  bool HasItsModifierKey() const;

 private:
  std::string m_home;
  std::string m_log_path;
  pid_t m_pid = -1;
};

}  // namespace veltrane::e2e
