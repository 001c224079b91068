// veltrane-bench [RUNS] [--startup-only] [--cold] [--cold-accessibility-bus] [--minimum-only]
//                [--variant "NAME=VALUE ..."]... [--build PROGRAM]...:
// start-up, press latency and memory of the program beside the engine's minimum (the least a
// WebKitGTK program does: plain GTK in C, its load first), the same minimum with gtkmm started
// first (what the bindings cost by themselves), the floor (a GTK window with one web view on
// WebKit's defaults) and, where it was built, the Qt 6 WebEngine peer, interleaved.
// Memory is the tree's resident footprint, each physical page once (root only), and its PSS. Each
// run has a fresh Xvfb, a session bus and an accessibility bus that are already running as on a
// desktop, a fresh home, and the stand-in on a loopback of the benchmark's own. With --cold, every
// file that the subject's tree mapped in a warm-up start is dropped from the page cache first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_driver.hpp"
#include "footprint.hpp"
#include "page_cache.hpp"
#include "standin_pages.hpp"
#include "standin_service.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using veltrane::e2e::kCommand2;
using veltrane::e2e::ProgramUnderTest;
using veltrane::e2e::SessionBus;
using veltrane::e2e::VirtualDisplay;
using veltrane::standin::StandInService;

constexpr int kPresses = 30;
constexpr int kCalls = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double exec_to_start_request_ms = 0;
  double exec_to_strip_shown_ms = 0;
  double exec_to_map_ms = 0;
  double press_to_request_median_ms = 0;
  double press_to_reply_shown_median_ms = 0;
  double footprint_after_start_mb = 0;
  double footprint_after_calls_mb = 0;
  double pss_after_start_mb = 0;
  double pss_after_calls_mb = 0;
  // The footprint after the start page, by process and kind of mapping.
  std::map<std::string, std::map<std::string, long>> footprint_by_process;
  // The same, by the process's part and what each mapping maps; and after the calls.
  std::map<std::string, long> footprint_by_mapping;
  std::map<std::string, long> footprint_by_mapping_after_calls;
  // With --cold, of the subject's files: MB in the page cache before they were dropped, after,
  // and what the start brought back by the start page's figures (in all, and KB by file).
  double cached_before_eviction_mb = 0;
  double cached_after_eviction_mb = 0;
  double read_by_start_mb = 0;
  std::map<std::string, long> read_by_start_by_file;
  std::map<std::string, long> left_after_eviction_by_file;
};

struct Subject {
  std::string name;
  std::string executable;
  std::map<std::string, std::string> environment;
};

// A pixel in the middle of the strip, where the start page is green and each reply has its own
// colour.
constexpr int kStripX = 148, kStripY = 132;

unsigned long PixelAt(Display* x, Window window) {
  XImage* image = XGetImage(x, window, kStripX, kStripY, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

unsigned long PixelOf(const std::string& hex) { return std::stoul(hex.substr(1), nullptr, 16); }

// Polls the strip's pixel until it takes the colour; returns when it did.
Clock::time_point WaitForStripColour(Display* x, Window window, unsigned long colour,
                                     Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    if (PixelAt(x, window) == colour) return Clock::now();
    std::this_thread::sleep_for(500us);
  }
  throw std::runtime_error("the strip never showed the page");
}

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

// The tree's footprint in MB, or NaN where frame numbers cannot be read (not root). A page that
// several processes share is counted in the first that holds it: the window's process first, so
// that the helpers show what they add.
double FootprintMb(const ProgramUnderTest& program,
                   std::map<std::string, std::map<std::string, long>>* by_process,
                   std::map<std::string, long>* by_mapping) {
  std::vector<pid_t> tree{program.pid()};
  for (const pid_t helper : program.Descendants()) tree.push_back(helper);
  const auto footprint = veltrane::e2e::ResidentFootprint(tree);
  if (!footprint) return std::numeric_limits<double>::quiet_NaN();
  if (by_process != nullptr) *by_process = footprint->kilobytes_by_process;
  *by_mapping = footprint->kilobytes_by_mapping;
  return footprint->kilobytes / 1024.0;
}

bool g_startup_only = false;
bool g_cold_accessibility_bus = false;
bool g_cold = false;

using Files = std::set<std::string>;

// KB of each file in the page cache.
std::map<std::string, long> Cached(const Files& files) {
  std::map<std::string, long> kilobytes;
  for (const std::string& file : files) kilobytes[file] = veltrane::bench::ResidentKilobytes(file);
  return kilobytes;
}

double TotalMb(const std::map<std::string, long>& kilobytes) {
  long total = 0;
  for (const auto& [file, amount] : kilobytes) total += amount;
  return total / 1024.0;
}

// Ends the subject and waits for its helpers too, so that the next start meets a quiet machine.
void EndQuietly(std::unique_ptr<ProgramUnderTest> program) {
  const auto helpers = program->Descendants();
  program.reset();
  veltrane::e2e::WaitUntilGone(helpers, 10s);
  std::this_thread::sleep_for(1s);
}

// The program itself, another build of it, or a variant of it.
bool OfTheProgram(const Subject& subject) { return subject.name.rfind("program", 0) == 0; }

// A start from disk drops `evict` from the page cache first. A warm-up start gathers into
// `collect` the files that the tree maps or holds open, at each stage of the run.
Figures Measure(const Subject& subject, const Files* evict = nullptr, Files* collect = nullptr) {
  VirtualDisplay display;
  SessionBus bus(display.name());
  // Without it, the first GTK window of the session would wait while it starts (about 18 ms
  // here), which no start on a desktop pays.
  if (!g_cold_accessibility_bus) bus.StartAccessibilityBus();
  StandInService service(
      veltrane::standin::Options{.announcement = veltrane::standin::Announcement::kStripFixture});
  service.SetLog({});
  service.SetPhoneBehaviour(veltrane::standin::PhoneBehaviour::kNumbered);
  service.Start(VELTRANE_BENCH_PORT);
  const std::string home = veltrane::e2e::RunDirectory() + "/home-" + std::to_string(std::rand());
  std::filesystem::create_directories(home);
  auto environment = bus.Environment();
  environment["HOME"] = home;
  for (const auto& [key, value] : subject.environment) environment[key] = value;
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);

  Figures figures;
  std::map<std::string, long> after_eviction;
  if (evict != nullptr) {
    figures.cached_before_eviction_mb = TotalMb(Cached(*evict));
    for (const std::string& file : *evict) veltrane::bench::Evict(file);
    after_eviction = Cached(*evict);
    figures.cached_after_eviction_mb = TotalMb(after_eviction);
  }
  const auto exec = Clock::now();
  auto running =
      std::make_unique<ProgramUnderTest>(subject.executable, display.name(), environment);
  ProgramUnderTest& program = *running;
  const auto gather = [&] {
    if (collect != nullptr) veltrane::bench::AddFilesOf(program.Tree(), home, collect);
  };
  Clock::time_point mapped;
  const Window window = WaitForMap(x, exec + 60s, &mapped);
  figures.exec_to_map_ms = Ms(mapped - exec);
  gather();
  const auto shown = WaitForStripColour(x, window, 0x00FF00, exec + 60s);
  figures.exec_to_strip_shown_ms = Ms(shown - exec);
  veltrane::standin::RecordedRequest start_page;
  if (!service.WaitForRequest("/announce", 60s, &start_page)) throw std::runtime_error("no start");
  figures.exec_to_start_request_ms = Ms(start_page.arrived - exec);
  if (evict != nullptr) {
    for (const auto& [file, kilobytes] : Cached(*evict)) {
      figures.read_by_start_by_file[file] = std::max(0L, kilobytes - after_eviction[file]);
    }
    figures.read_by_start_mb = TotalMb(figures.read_by_start_by_file);
    figures.left_after_eviction_by_file = std::move(after_eviction);
  }
  gather();
  if (g_startup_only) {
    if (collect != nullptr) {
      std::this_thread::sleep_for(2s);  // what the start page's load maps a little later
      gather();
    }
    EndQuietly(std::move(running));
    XCloseDisplay(x);
    return figures;
  }
  std::this_thread::sleep_for(2s);  // the start page is shown
  gather();

  figures.footprint_after_start_mb =
      FootprintMb(program, &figures.footprint_by_process, &figures.footprint_by_mapping);
  figures.pss_after_start_mb = veltrane::e2e::PssKilobytes(program.Tree()) / 1024.0;

  std::vector<double> to_request, to_reply;
  for (int i = 1; i <= kPresses; ++i) {
    const auto pressed = Clock::now();
    Click(x, window, kCommand2.x, kCommand2.y);
    veltrane::standin::RecordedRequest call;
    if (!service.WaitForRequest("/phone/", 10s, &call, i - 1)) {
      throw std::runtime_error("lost press");
    }
    to_request.push_back(Ms(call.arrived - pressed));
    const auto replied =
        WaitForStripColour(x, window, PixelOf(veltrane::standin::NumberedColour(i)), pressed + 10s);
    to_reply.push_back(Ms(replied - pressed));
    std::this_thread::sleep_for(50ms);
  }
  std::sort(to_request.begin(), to_request.end());
  std::sort(to_reply.begin(), to_reply.end());
  figures.press_to_request_median_ms = to_request[to_request.size() / 2];
  figures.press_to_reply_shown_median_ms = to_reply[to_reply.size() / 2];

  while (service.PhoneRequestCount() < kCalls) {
    const int before = service.PhoneRequestCount();
    Click(x, window, kCommand2.x, kCommand2.y);
    service.WaitForRequest("/phone/", 10s, nullptr, before);
    std::this_thread::sleep_for(30ms);
  }
  std::this_thread::sleep_for(3s);
  gather();
  figures.footprint_after_calls_mb =
      FootprintMb(program, nullptr, &figures.footprint_by_mapping_after_calls);
  figures.pss_after_calls_mb = veltrane::e2e::PssKilobytes(program.Tree()) / 1024.0;
  EndQuietly(std::move(running));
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

using ByMapping = std::map<std::string, long>;

// Mapping by mapping, where `program` holds more than `minimum` (each a tree's footprint, or its
// growth): where a change of the footprint comes from.
void PrintByMapping(const char* what, const ByMapping& program, const ByMapping& minimum) {
  ByMapping difference = program;
  for (const auto& [mapping, kilobytes] : minimum) difference[mapping] -= kilobytes;
  std::map<std::string, long> by_part;
  std::vector<std::pair<long, std::string>> rows;
  for (const auto& [mapping, kilobytes] : difference) {
    by_part[mapping.substr(0, mapping.find(':'))] += kilobytes;
    if (std::labs(kilobytes) >= 256) rows.emplace_back(kilobytes, mapping);
  }
  std::sort(rows.rbegin(), rows.rend());
  std::printf("\n%s (MB, the last run), by process:", what);
  for (const auto& [part, kilobytes] : by_part) {
    std::printf(" %s %+.1f;", part.c_str(), kilobytes / 1024.0);
  }
  std::printf("\n\n| process: mapping | program | minimum | difference |\n|---|---|---|---|\n");
  const auto held = [](const ByMapping& tree, const std::string& mapping) {
    const auto found = tree.find(mapping);
    return found == tree.end() ? 0 : found->second;
  };
  for (const auto& [kilobytes, mapping] : rows) {
    std::printf("| %s | %.1f | %.1f | %+.1f |\n", mapping.c_str(), held(program, mapping) / 1024.0,
                held(minimum, mapping) / 1024.0, kilobytes / 1024.0);
  }
}

// What the calls added to the tree, mapping by mapping.
ByMapping GrowthOf(const Figures& figures) {
  ByMapping growth = figures.footprint_by_mapping_after_calls;
  for (const auto& [mapping, kilobytes] : figures.footprint_by_mapping)
    growth[mapping] -= kilobytes;
  return growth;
}

// What the last start from disk read back into the page cache by the start page's figures, the
// files that read the most.
void PrintReadByStart(const std::string& name, std::size_t files, const Figures& figures) {
  std::vector<std::pair<long, std::string>> rows;
  for (const auto& [file, kilobytes] : figures.read_by_start_by_file) {
    rows.emplace_back(kilobytes, file);
  }
  std::sort(rows.rbegin(), rows.rend());
  rows.resize(std::min<std::size_t>(rows.size(), 15));
  std::printf(
      "\n%s: what its start read from disk (MB, the last run; %.1f MB in all from %zu files)\n"
      "\n| file | read | left in the cache after the drop |\n|---|---|---|\n",
      name.c_str(), figures.read_by_start_mb, files);
  for (const auto& [kilobytes, file] : rows) {
    const auto left = figures.left_after_eviction_by_file.find(file);
    std::printf("| %s | %.1f | %.1f |\n", file.c_str(), kilobytes / 1024.0,
                left == figures.left_after_eviction_by_file.end() ? 0.0 : left->second / 1024.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> variants, other_builds;
  bool minimum_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--startup-only") {
      g_startup_only = true;
    } else if (arg == "--cold") {
      g_cold = true;
    } else if (arg == "--minimum-only") {
      minimum_only = true;
    } else if (arg == "--cold-accessibility-bus") {
      g_cold_accessibility_bus = true;
    } else if (arg == "--variant" && i + 1 < argc) {
      variants.emplace_back(argv[++i]);
    } else if (arg == "--build" && i + 1 < argc) {
      other_builds.emplace_back(argv[++i]);
    } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
      runs = std::max(1, std::atoi(arg.c_str()));
    } else {
      std::fprintf(stderr, "veltrane-bench: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  std::vector<Subject> subjects{{"program", VELTRANE_BENCH_PROGRAM, {}},
                                {"minimum", VELTRANE_BENCH_MINIMUM, {}},
                                {"minimum with gtkmm", VELTRANE_BENCH_MINIMUM_GTKMM, {}},
                                {"floor", VELTRANE_BENCH_FLOOR, {}}};
  // A variant is the program once more with some variables of the environment set ("A=1 B=2"),
  // for trying a setting before it is built in.
  for (const std::string& variant : variants) {
    std::map<std::string, std::string> environment;
    std::istringstream items(variant);
    for (std::string item; items >> item;) {
      const auto equals = item.find('=');
      if (equals == std::string::npos || equals == 0) {
        std::fprintf(stderr, "veltrane-bench: --variant wants NAME=VALUE, not %s\n", item.c_str());
        return 2;
      }
      environment[item.substr(0, equals)] = item.substr(equals + 1);
    }
    subjects.insert(subjects.begin() + 1,
                    {"program " + variant, VELTRANE_BENCH_PROGRAM, std::move(environment)});
  }
  // Another build of the program (an earlier commit's, say), to weigh a change of code.
  for (const std::string& build : other_builds) {
    subjects.insert(subjects.begin() + 1, {"program at " + build, build, {}});
  }
  // The program, its builds and variants beside the minimum alone: more rounds in the same time,
  // for a change of a few milliseconds that the machine's spread would hide in five.
  if (minimum_only) {
    std::erase_if(subjects, [](const Subject& subject) {
      return subject.name != "minimum" && !OfTheProgram(subject);
    });
  } else if (std::string(VELTRANE_BENCH_QT_PEER).empty()) {
    std::fprintf(stderr,
                 "veltrane-bench: built without Qt 6 WebEngine; tools/bench-setup.sh "
                 "installs it\n");
  } else {
    // Chromium refuses its sandbox as root; an ordinary user keeps it.
    std::map<std::string, std::string> qt{{"QT_QPA_PLATFORM", "xcb"}};
    if (geteuid() == 0) qt["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    subjects.push_back({"Qt WebEngine", VELTRANE_BENCH_QT_PEER, qt});
  }
  std::map<std::string, std::vector<Figures>> results;
  std::map<std::string, Files> files_of;
  try {
    veltrane::e2e::EnterPrivateNamespaces();
    // One warm start of each, not counted, lists the files that its start from disk drops.
    if (g_cold) {
      for (const Subject& subject : subjects) {
        Measure(subject, nullptr, &files_of[subject.name]);
        std::fprintf(stderr, "warm-up %s done: %zu files\n", subject.name.c_str(),
                     files_of[subject.name].size());
      }
    }
    for (int run = 0; run < runs; ++run) {
      // Rotate which goes first, so that none always meets a warm or a cold machine.
      for (std::size_t k = 0; k < subjects.size(); ++k) {
        const Subject& subject = subjects[(run + k) % subjects.size()];
        results[subject.name].push_back(
            Measure(subject, g_cold ? &files_of[subject.name] : nullptr));
        std::fprintf(stderr, "run %d %s done\n", run + 1, subject.name.c_str());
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
    bool of_start_up = false;  // measured by --startup-only too
    bool of_cold = false;      // measured by --cold alone
  };
  const Row rows[] = {
      {"exec to start-page request", &Figures::exec_to_start_request_ms, "ms", true},
      {"exec to strip showing the start page", &Figures::exec_to_strip_shown_ms, "ms", true},
      {"exec to window mapped", &Figures::exec_to_map_ms, "ms", true},
      {"press to request (median of " + std::to_string(kPresses) + ")",
       &Figures::press_to_request_median_ms, "ms"},
      {"press to its reply shown (median of " + std::to_string(kPresses) + ")",
       &Figures::press_to_reply_shown_median_ms, "ms"},
      {"footprint after start page", &Figures::footprint_after_start_mb, "MB"},
      {"footprint after " + std::to_string(kCalls) + " calls", &Figures::footprint_after_calls_mb,
       "MB"},
      {"PSS after start page", &Figures::pss_after_start_mb, "MB"},
      {"PSS after " + std::to_string(kCalls) + " calls", &Figures::pss_after_calls_mb, "MB"},
      {"its files in the page cache before they are dropped", &Figures::cached_before_eviction_mb,
       "MB", true, true},
      {"its files in the page cache after they are dropped", &Figures::cached_after_eviction_mb,
       "MB", true, true},
      {"read back by the start, by the start page", &Figures::read_by_start_mb, "MB", true, true}};
  std::printf("%d %sruns each, interleaved; median (min-max)\n\n| figure |", runs,
              g_cold ? "cold " : "");
  for (const Subject& subject : subjects) std::printf(" %s |", subject.name.c_str());
  for (std::size_t k = 1; k < subjects.size(); ++k) {
    std::printf(" program / %s |", subjects[k].name.c_str());
  }
  std::printf("\n|---|");
  for (std::size_t k = 0; k < 2 * subjects.size() - 1; ++k) std::printf("---|");
  std::printf("\n");
  for (const Row& row : rows) {
    if ((g_startup_only && !row.of_start_up) || (row.of_cold && !g_cold)) continue;
    std::vector<Spread> spreads;
    for (const Subject& subject : subjects) {
      std::vector<double> values;
      for (const auto& f : results[subject.name]) values.push_back(f.*row.field);
      spreads.push_back(Summarise(values));
    }
    std::printf("| %s |", row.name.c_str());
    for (const Spread& s : spreads) {
      std::printf(" %.1f %s (%.1f-%.1f) |", s.median, row.unit, s.low, s.high);
    }
    for (std::size_t k = 1; k < spreads.size(); ++k) {
      std::printf(" %.2f |", spreads[0].median / spreads[k].median);
    }
    std::printf("\n");
  }
  if (g_cold) {
    for (const Subject& subject : subjects) {
      if (!OfTheProgram(subject) && subject.name != "minimum") continue;
      PrintReadByStart(subject.name, files_of[subject.name].size(), results[subject.name].back());
    }
  }
  if (geteuid() != 0) {
    std::printf("\nfootprint: not available; the frame numbers of /proc/PID/pagemap need root\n");
  }
  if (g_startup_only || geteuid() != 0) return 0;
  std::printf("\nfootprint after the start page by process and kind (MB, the last run):\n");
  for (const Subject& subject : subjects) {
    std::printf("\n%s\n", subject.name.c_str());
    for (const auto& [process, kinds] : results[subject.name].back().footprint_by_process) {
      long total = 0;
      for (const auto& [kind, kilobytes] : kinds) total += kilobytes;
      std::printf("  %s: %.1f", process.c_str(), total / 1024.0);
      for (const auto& [kind, kilobytes] : kinds) {
        std::printf("; %s %.1f", kind.c_str(), kilobytes / 1024.0);
      }
      std::printf("\n");
    }
  }
  // Each build and variant of the program beside the minimum, mapping by mapping.
  const Figures& minimum = results["minimum"].back();
  for (const Subject& subject : subjects) {
    if (!OfTheProgram(subject) && subject.name != "minimum with gtkmm") continue;
    const Figures& program = results[subject.name].back();
    std::printf("\n%s:\n", subject.name.c_str());
    PrintByMapping("its footprint after the start page beyond the minimum's",
                   program.footprint_by_mapping, minimum.footprint_by_mapping);
    PrintByMapping(("what " + std::to_string(kCalls) +
                    " calls added to its footprint, beyond what they added to the minimum's")
                       .c_str(),
                   GrowthOf(program), GrowthOf(minimum));
  }
  return 0;
}
