// veltrane-bench [RUNS] [--startup-only]: start-up, press-to-request latency and memory of the program beside the
// floor, each run on a fresh Xvfb against the stand-in on loopback, the two interleaved.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop_driver.hpp"
#include "standin_service.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using veltrane::e2e::kCommand2;
using veltrane::e2e::ProgramUnderTest;
using veltrane::e2e::VirtualDisplay;
using veltrane::standin::StandInService;

constexpr int kPresses = 30;
constexpr int kCalls = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double exec_to_start_request_ms = 0;
  double exec_to_map_ms = 0;
  double press_to_request_median_ms = 0;
  double pss_after_start_mb = 0;
  double pss_after_calls_mb = 0;
};

// Waits for the first top-level window to be mapped on the display.
Window WaitForMap(Display* x, Clock::time_point deadline, Clock::time_point* mapped) {
  while (Clock::now() < deadline) {
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(x)) {
        *mapped = Clock::now();
        return event.xmap.window;
      }
    }
    std::this_thread::sleep_for(200us);
  }
  throw std::runtime_error("no window was mapped");
}

void Click(Display* x, Window window, int wx, int wy) {
  int root_x = 0, root_y = 0;
  Window child;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), wx, wy, &root_x, &root_y, &child);
  XTestFakeMotionEvent(x, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
}

bool g_startup_only = false;

// Ends the subject and waits for its helpers too, so that the next start meets a quiet machine.
void EndQuietly(std::unique_ptr<ProgramUnderTest> program) {
  const auto helpers = program->Descendants();
  program.reset();
  veltrane::e2e::WaitUntilGone(helpers, 10s);
  std::this_thread::sleep_for(1s);
}

Figures Measure(const std::string& executable) {
  VirtualDisplay display;
  StandInService service;
  service.SetLog({});
  service.Start(VELTRANE_BENCH_PORT);
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);

  Figures figures;
  const auto exec = Clock::now();
  auto subject = std::make_unique<ProgramUnderTest>(executable, display.name());
  ProgramUnderTest& program = *subject;
  Clock::time_point mapped;
  const Window window = WaitForMap(x, exec + 60s, &mapped);
  figures.exec_to_map_ms = Ms(mapped - exec);
  veltrane::standin::RecordedRequest start_page;
  if (!service.WaitForRequest("/announce", 60s, &start_page)) throw std::runtime_error("no start");
  figures.exec_to_start_request_ms = Ms(start_page.arrived - exec);
  if (g_startup_only) {
    EndQuietly(std::move(subject));
    XCloseDisplay(x);
    return figures;
  }
  std::this_thread::sleep_for(2s);  // the start page is shown

  figures.pss_after_start_mb = veltrane::e2e::PssKilobytes(program.Tree()) / 1024.0;

  std::vector<double> latencies;
  for (int i = 1; i <= kPresses; ++i) {
    const auto pressed = Clock::now();
    Click(x, window, kCommand2.x, kCommand2.y);
    veltrane::standin::RecordedRequest call;
    if (!service.WaitForRequest("/phone/", 10s, &call, i - 1)) {
      throw std::runtime_error("lost press");
    }
    latencies.push_back(Ms(call.arrived - pressed));
    std::this_thread::sleep_for(150ms);
  }
  std::sort(latencies.begin(), latencies.end());
  figures.press_to_request_median_ms = latencies[latencies.size() / 2];

  while (service.PhoneRequestCount() < kCalls) {
    const int before = service.PhoneRequestCount();
    Click(x, window, kCommand2.x, kCommand2.y);
    service.WaitForRequest("/phone/", 10s, nullptr, before);
    std::this_thread::sleep_for(30ms);
  }
  std::this_thread::sleep_for(3s);
  figures.pss_after_calls_mb = veltrane::e2e::PssKilobytes(program.Tree()) / 1024.0;
  EndQuietly(std::move(subject));
  XCloseDisplay(x);
  return figures;
}

struct Spread {
  double median, low, high;
};

Spread Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--startup-only") {
      g_startup_only = true;
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  std::map<std::string, std::vector<Figures>> results;
  const std::vector<std::pair<std::string, std::string>> subjects{
      {"program", VELTRANE_BENCH_PROGRAM}, {"floor", VELTRANE_BENCH_FLOOR}};
  try {
    for (int run = 0; run < runs; ++run) {
      // Alternate which goes first, so that neither always meets a warm or a cold machine.
      for (int k = 0; k < 2; ++k) {
        const auto& [name, executable] = subjects[(run + k) % 2];
        results[name].push_back(Measure(executable));
        std::fprintf(stderr, "run %d %s done\n", run + 1, name.c_str());
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "veltrane-bench: %s\n", error.what());
    return 1;
  }

  struct Row {
    std::string name;
    double Figures::*field;
    const char* unit;
  };
  const Row rows[] = {
      {"exec to start-page request", &Figures::exec_to_start_request_ms, "ms"},
      {"exec to window mapped", &Figures::exec_to_map_ms, "ms"},
      {"press to request (median of " + std::to_string(kPresses) + ")",
       &Figures::press_to_request_median_ms, "ms"},
      {"PSS after start page", &Figures::pss_after_start_mb, "MB"},
      {"PSS after " + std::to_string(kCalls) + " calls", &Figures::pss_after_calls_mb, "MB"}};
  std::printf("%d runs each, interleaved; median (min-max)\n\n", runs);
  std::printf("| figure | program | floor | ratio |\n|---|---|---|---|\n");
  for (const Row& row : rows) {
    std::vector<double> program, floor;
    for (const auto& f : results["program"]) program.push_back(f.*row.field);
    for (const auto& f : results["floor"]) floor.push_back(f.*row.field);
    const Spread p = Summarise(program), f = Summarise(floor);
    std::printf("| %s | %.1f %s (%.1f-%.1f) | %.1f %s (%.1f-%.1f) | %.2f |\n", row.name.c_str(),
                p.median, row.unit, p.low, p.high, f.median, row.unit, f.low, f.high,
                p.median / f.median);
  }
  return 0;
}
