#pragma once

// Watches one rectangle of a window through the X server from a thread of its own, about once a
// millisecond: what a person sees there from moment to moment, including what shows for a frame
// or two only, which screenshots taken now and then miss.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

class StripWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // For each sample, how many pixels of [x0, x1) × [y0, y1) of the window have each colour.
  struct Sample {
    Clock::time_point at;
    std::vector<int> counts;  // in the order of the colours given
  };

  StripWatch(const std::string& display, const std::string& window, int x0, int y0, int x1, int y1,
             std::vector<Rgb> colours, int tolerance = 24);
  ~StripWatch();
  StripWatch(const StripWatch&) = delete;
  StripWatch& operator=(const StripWatch&) = delete;

  // The samples so far in which the colour (by its index) covered at least `at_least` pixels.
  std::vector<Clock::time_point> TimesShowing(std::size_t colour, int at_least) const;
  // The first such moment at or after `from`, or Clock::time_point::max().
  Clock::time_point FirstShowing(std::size_t colour, int at_least, Clock::time_point from) const;
  // The first sample at or after `from` in which the colour covered fewer pixels, or max().
  Clock::time_point FirstWithout(std::size_t colour, int at_least, Clock::time_point from) const;
  std::size_t SampleCount() const;

 private:
  void Run(std::string display, std::string window);

  const int m_x0, m_y0, m_x1, m_y1;
  const std::vector<Rgb> m_colours;
  const int m_tolerance;
  mutable std::mutex m_mutex;
  std::vector<Sample> m_samples;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace veltrane::e2e
