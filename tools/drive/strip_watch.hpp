#pragma once

// Watches one rectangle of a window through the X server from a thread of its own, taking a
// picture each time the X server reports that the window was drawn: what a person sees there
// from moment to moment, including what shows for a frame only, which screenshots taken now
// and then miss.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop_driver.hpp"

struct _XDisplay;

namespace veltrane::e2e {

class StripWatch {
 public:
  using Clock = std::chrono::steady_clock;

  StripWatch(const std::string& display, const std::string& window, int x0, int y0, int x1, int y1,
             std::vector<Rgb> colours, int tolerance = 24);
  ~StripWatch();
  StripWatch(const StripWatch&) = delete;
  StripWatch& operator=(const StripWatch&) = delete;

  // The first moment from `from` on at which the colour (by its index) covered at least
  // `at_least` pixels, or Clock::time_point::max(). A picture stands until the next is taken.
  Clock::time_point FirstShowing(std::size_t colour, int at_least, Clock::time_point from) const;
  // The first one at or after `from` in which it covered fewer, or max().
  Clock::time_point FirstWithout(std::size_t colour, int at_least, Clock::time_point from) const;
  std::size_t SampleCount() const;

 private:
  // For each picture, how many pixels of the rectangle have each colour.
  struct Sample {
    Clock::time_point at;
    std::vector<int> counts;  // in the order of the colours given
  };

  void Run(std::string display, std::string window);
  void TakeSample(_XDisplay* x, unsigned long window);
  Clock::time_point First(Clock::time_point from,
                          const std::function<bool(const Sample&)>& holds) const;

  const int m_x0, m_y0, m_x1, m_y1;
  const std::vector<Rgb> m_colours;
  const int m_tolerance;
  mutable std::mutex m_mutex;
  std::vector<Sample> m_samples;
  int m_wake = -1;  // an eventfd that ends the watch
  std::thread m_thread;
};

}  // namespace veltrane::e2e
