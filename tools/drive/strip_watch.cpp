#include "strip_watch.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>

namespace veltrane::e2e {

StripWatch::StripWatch(const std::string& display, const std::string& window, int x0, int y0,
                       int x1, int y1, std::vector<Rgb> colours, int tolerance)
    : m_x0(x0),
      m_y0(y0),
      m_x1(x1),
      m_y1(y1),
      m_colours(std::move(colours)),
      m_tolerance(tolerance) {
  m_thread = std::thread(&StripWatch::Run, this, display, window);
}

StripWatch::~StripWatch() {
  m_stop = true;
  m_thread.join();
}

void StripWatch::Run(std::string display, std::string window) {
  // A connection of this thread's alone, so that Xlib needs no locking.
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  const Window id = std::stoul(window, nullptr, 0);
  const unsigned width = m_x1 - m_x0, height = m_y1 - m_y0;
  while (!m_stop) {
    XImage* image = XGetImage(x, id, m_x0, m_y0, width, height, AllPlanes, ZPixmap);
    Sample sample{Clock::now(), std::vector<int>(m_colours.size(), 0)};
    if (image != nullptr) {
      for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
          const unsigned long pixel = XGetPixel(image, column, row);
          const int red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
          for (std::size_t i = 0; i < m_colours.size(); ++i) {
            if (std::abs(red - m_colours[i].red) <= m_tolerance &&
                std::abs(green - m_colours[i].green) <= m_tolerance &&
                std::abs(blue - m_colours[i].blue) <= m_tolerance) {
              ++sample.counts[i];
            }
          }
        }
      }
      XDestroyImage(image);
    }
    {
      const std::lock_guard lock(m_mutex);
      m_samples.push_back(std::move(sample));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  XCloseDisplay(x);
}

std::vector<StripWatch::Clock::time_point> StripWatch::TimesShowing(std::size_t colour,
                                                                    int at_least) const {
  const std::lock_guard lock(m_mutex);
  std::vector<Clock::time_point> times;
  for (const Sample& sample : m_samples) {
    if (sample.counts[colour] >= at_least) times.push_back(sample.at);
  }
  return times;
}

StripWatch::Clock::time_point StripWatch::FirstShowing(std::size_t colour, int at_least,
                                                       Clock::time_point from) const {
  for (const Clock::time_point at : TimesShowing(colour, at_least)) {
    if (at >= from) return at;
  }
  return Clock::time_point::max();
}

StripWatch::Clock::time_point StripWatch::FirstWithout(std::size_t colour, int at_least,
                                                       Clock::time_point from) const {
  const std::lock_guard lock(m_mutex);
  for (const Sample& sample : m_samples) {
    if (sample.at >= from && sample.counts[colour] < at_least) return sample.at;
  }
  return Clock::time_point::max();
}

std::size_t StripWatch::SampleCount() const {
  const std::lock_guard lock(m_mutex);
  return m_samples.size();
}

}  // namespace veltrane::e2e
