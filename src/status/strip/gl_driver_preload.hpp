#pragma once

#include <string>
#include <thread>
#include <vector>

namespace veltrane {

// How the EGL library will choose its vendor, as far as it bears on which driver WebKit loads.
struct EglVendorSetup {
  std::vector<std::string> vendor_files;  // the text of each of glvnd's EGL vendor files
  bool chosen_by_environment = false;     // the user names vendors, a driver folder or a device
};

// True where the driver WebKit will set its display up on is known to be Mesa's: Mesa is the
// only EGL vendor, and nothing in the environment chooses otherwise.
bool OnlyMesaDrivesEgl(const EglVendorSetup& setup);

// Read from glvnd's folders and the environment.
EglVendorSetup CurrentEglVendorSetup();

// WebKit sets up an EGL display in each of its processes on the way to the first load: in the
// window's, to learn the GPU for its web process, and in the web process itself, just after it
// has loaded the guard module. Mesa links its driver for each, some 25 to 45 ms of the thread
// that asks, most of it LLVM's. Linked on a thread of its own meanwhile, the driver is there
// when WebKit asks for it. Only where Mesa is sure to be the vendor, so that no other machine
// maps a driver it never uses; the driver then stays for the process's life, as it would once
// WebKit had loaded it. Nothing of it can end the process: with no thread to spare, or any
// failure on the thread, WebKit links the driver itself.
class GlDriverPreload {
 public:
  GlDriverPreload() = default;
  ~GlDriverPreload();
  GlDriverPreload(const GlDriverPreload&) = delete;
  GlDriverPreload& operator=(const GlDriverPreload&) = delete;

  // The first call starts it, and the vendor check runs on the thread too; later calls do
  // nothing. The thread is joined as the object goes.
  void StartOnce();

 private:
  bool m_started = false;
  std::thread m_linking;
};

}  // namespace veltrane
