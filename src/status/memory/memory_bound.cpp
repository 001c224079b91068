#include "status/memory/memory_bound.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "status/memory/process_memory.hpp"

namespace veltrane {

namespace {

// A look reads one small file of the kernel's, in microseconds; at this pace a page that grows
// by 250 MB a second is stopped within a few per cent of the bound.
constexpr guint kLookIntervalMilliseconds = 100;
// A loaded page whose memory has moved less than this over the last two seconds is done.
constexpr std::size_t kSettledLooks = 20;
constexpr unsigned long kSettledMegabytes = 4;

}  // namespace

MemoryBound::MemoryBound(WebKitWebView* view, std::function<void()> passed)
    : m_view(view), m_passed(std::move(passed)) {}

void MemoryBound::LoadAsked() {
  // The load may go to a process that is not there yet.
  m_web_processes.clear();
  m_recent.clear();
  if (!m_source.Pending()) {
    m_source.StartTimeout<&MemoryBound::Look>(kLookIntervalMilliseconds, this);
  }
}

bool MemoryBound::Settled() const {
  if (webkit_web_view_is_loading(m_view) || m_recent.size() < kSettledLooks) return false;
  const auto [least, most] = std::minmax_element(m_recent.begin(), m_recent.end());
  return *most - *least < kSettledMegabytes;
}

gboolean MemoryBound::Look(gpointer self) {
  auto* bound = static_cast<MemoryBound*>(self);
  unsigned long most = 0;
  bool lost_one = bound->m_web_processes.empty();
  for (const pid_t pid : bound->m_web_processes) {
    const auto megabytes = OwnResidentMegabytes(pid);
    lost_one = lost_one || !megabytes;
    most = std::max(most, megabytes.value_or(0));
  }
  // A process that has gone was replaced, or is about to be.
  if (lost_one) bound->m_web_processes = WebProcessesOf(getpid());
  if (most >= kWebProcessMemoryLimitMegabytes) {
    bound->m_source.Stop();
    bound->m_passed();
    return G_SOURCE_REMOVE;
  }
  bound->m_recent.push_back(most);
  if (bound->m_recent.size() > kSettledLooks) bound->m_recent.pop_front();
  // The watch is over once the page has settled. What it read is reset when the next starts.
  return bound->Settled() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace veltrane
