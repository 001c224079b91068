// The stand-in call-back service for the demo and the tests: veltrane-standin [--port N]
// [--show-passwords] [--strip-fixture]. Port 0 picks a free port.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

#include "standin_service.hpp"

namespace {
// The type that a signal handler may write; volatile makes the waiting loop read it afresh.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 8470;
  veltrane::standin::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --port with no value after it matches no branch and ends in the usage message.
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--show-passwords") {
      options.show_passwords = true;
    } else if (arg == "--strip-fixture") {
      options.announcement = veltrane::standin::Announcement::kStripFixture;
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--show-passwords] [--strip-fixture]\n", argv[0]);
      return 2;
    }
  }
  // Installed before the service starts, so that a signal during the start is noted and not fatal.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  veltrane::standin::StandInService service(options);
  try {
    service.Start(port);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "veltrane-standin: %s\n", error.what());
    return 1;
  }
  // The port comes from the service, since the one asked for may be 0.
  std::printf("listening on http://127.0.0.1:%d\n", service.port());
  // Output to a pipe is buffered in full, and a program waiting for this line would not see it
  // while the service runs.
  std::fflush(stdout);
  while (g_stop == 0) pause();
  return 0;
}
