/*
 * Keeps a timed record of how many pixels in one rectangle of a window match each given colour. A
 * thread started by the constructor waits on its own X connection and on an eventfd; a damage
 * event leads to a new picture, whose counts are appended to a list that the queries read under
 * the same mutex. The queries search that list as far as it has grown and never wait for new
 * pictures. The destructor writes to the eventfd to end the thread.
 */
#include "strip_watch.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace veltrane::e2e {

StripWatch::StripWatch(const std::string& display, const std::string& window, int x0, int y0,
                       int x1, int y1, std::vector<Rgb> colours, int tolerance)
    : m_x0(x0),
      m_y0(y0),
      m_x1(x1),
      m_y1(y1),
      m_colours(std::move(colours)),
      m_tolerance(tolerance),
      m_wake(eventfd(0, EFD_CLOEXEC)) {
  if (m_wake < 0) throw std::runtime_error("no eventfd for the strip watch");
  // Started last, once the eventfd and the colours that Run uses are in place.
  m_thread = std::thread(&StripWatch::Run, this, display, window);
}

StripWatch::~StripWatch() {
  const std::uint64_t one = 1;
  if (write(m_wake, &one, sizeof one) < 0) {
    // Nothing else could end the thread; it goes with the process.
    m_thread.detach();
    return;
  }
  // The descriptor may be closed only after the join, since the thread polls it until it ends.
  m_thread.join();
  close(m_wake);
}

void StripWatch::Run(std::string display, std::string window) {
  // A connection of this thread's alone, so that Xlib needs no locking.
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return;
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(x, &damage_event, &damage_error)) {
    XCloseDisplay(x);
    return;
  }
  const Window id = std::stoul(window, nullptr, 0);
  const Damage damage = XDamageCreate(x, id, XDamageReportNonEmpty);
  // Taken after the damage object exists, so a drawing during this first picture is still
  // reported.
  TakeSample(x, id);
  std::array<pollfd, 2> ready{pollfd{ConnectionNumber(x), POLLIN, 0}, pollfd{m_wake, POLLIN, 0}};
  while (true) {
    bool drawn = false;
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      drawn = drawn || event.type == damage_event + XDamageNotify;
    }
    if (drawn) {
      // Emptied before the picture: what is drawn after it is reported anew.
      XDamageSubtract(x, damage, None, None);
      TakeSample(x, id);
      // Fetching the picture may have moved events into Xlib's queue, where poll cannot see them,
      // so the queue is checked again before sleeping.
      continue;
    }
    if (poll(ready.data(), ready.size(), -1) < 0 || ready[1].revents != 0) break;
  }
  XDamageDestroy(x, damage);
  XCloseDisplay(x);
}

void StripWatch::TakeSample(Display* x, Window window) {
  const unsigned width = m_x1 - m_x0, height = m_y1 - m_y0;
  XImage* image = XGetImage(x, window, m_x0, m_y0, width, height, AllPlanes, ZPixmap);
  Sample sample{Clock::now(), std::vector<int>(m_colours.size(), 0)};
  if (image == nullptr) return;
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned column = 0; column < width; ++column) {
      // Read as 0xRRGGBB: 0x3366cc gives 51, 102, 204.
      const unsigned long pixel = XGetPixel(image, column, row);
      const Rgb rgb{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                    static_cast<int>(pixel & 0xff)};
      for (std::size_t i = 0; i < m_colours.size(); ++i) {
        if (Near(rgb, m_colours[i], m_tolerance)) ++sample.counts[i];
      }
    }
  }
  XDestroyImage(image);
  // Locked only for the append, so queries are not held up while pixels are counted.
  const std::lock_guard lock(m_mutex);
  m_samples.push_back(std::move(sample));
}

StripWatch::Clock::time_point StripWatch::First(
    Clock::time_point from, const std::function<bool(const Sample&)>& holds) const {
  const std::lock_guard lock(m_mutex);
  // A picture stands until the next one: the last taken before `from` is what showed then.
  auto sample = m_samples.begin();
  // With pictures at 10, 20 and 30 and `from` at 25, the search starts at the one from 20; if it
  // holds, the answer is 25, not 20.
  while (sample != m_samples.end() && std::next(sample) != m_samples.end() &&
         std::next(sample)->at <= from) {
    ++sample;
  }
  for (; sample != m_samples.end(); ++sample) {
    if (holds(*sample)) return std::max(sample->at, from);
  }
  return Clock::time_point::max();
}

StripWatch::Clock::time_point StripWatch::FirstShowing(std::size_t colour, int at_least,
                                                       Clock::time_point from) const {
  return First(from, [&](const Sample& sample) { return sample.counts[colour] >= at_least; });
}

StripWatch::Clock::time_point StripWatch::FirstWithout(std::size_t colour, int at_least,
                                                       Clock::time_point from) const {
  return First(from, [&](const Sample& sample) { return sample.counts[colour] < at_least; });
}

std::size_t StripWatch::SampleCount() const {
  const std::lock_guard lock(m_mutex);
  return m_samples.size();
}

}  // namespace veltrane::e2e
