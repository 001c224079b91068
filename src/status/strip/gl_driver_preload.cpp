#include "status/strip/gl_driver_preload.hpp"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace veltrane {

namespace {

// glvnd's own search path for EGL vendors.
constexpr const char* kVendorFolders[] = {"/etc/glvnd/egl_vendor.d",
                                          "/usr/share/glvnd/egl_vendor.d"};
// Each of these would have EGL or WebKit take another vendor, driver or device.
constexpr const char* kChoosingVariables[] = {"__EGL_VENDOR_LIBRARY_FILENAMES",
                                              "__EGL_VENDOR_LIBRARY_DIRS", "LIBGL_DRIVERS_PATH",
                                              "WEBKIT_WEB_RENDER_DEVICE_FILE"};
constexpr const char* kMesaVendorLibrary = "libEGL_mesa.so.0";

bool GalliumIsLoaded() {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void*) -> int {
               return info->dlpi_name != nullptr &&
                      std::string_view(info->dlpi_name).find("/libgallium") !=
                          std::string_view::npos;
             },
             nullptr) != 0;
}

void LinkMesaDriver() {
  void* vendor = dlopen(kMesaVendorLibrary, RTLD_NOW | RTLD_LOCAL);
  if (vendor == nullptr) return;
  // Mesa 24.2 and later link every driver into libgallium, which the vendor library needs.
  if (GalliumIsLoaded()) return;
  // Before that, Mesa opens the driver from the dri folder beside the vendor library as the
  // display is set up. Every Gallium driver there is one file under many names; where swrast is
  // a file of its own, the GPU's driver may be another, and nothing is linked ahead.
  link_map* map = nullptr;
  if (dlinfo(vendor, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
    return;
  }
  const std::filesystem::path driver =
      std::filesystem::path(map->l_name).parent_path() / "dri" / "swrast_dri.so";
  struct stat found {};
  if (stat(driver.c_str(), &found) != 0 || found.st_nlink < 2) return;
  dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

bool OnlyMesaDrivesEgl(const EglVendorSetup& setup) {
  if (setup.chosen_by_environment || setup.vendor_files.empty()) return false;
  return std::all_of(
      setup.vendor_files.begin(), setup.vendor_files.end(),
      [](const std::string& text) { return text.find(kMesaVendorLibrary) != std::string::npos; });
}

EglVendorSetup CurrentEglVendorSetup() {
  EglVendorSetup setup;
  setup.chosen_by_environment =
      std::any_of(std::begin(kChoosingVariables), std::end(kChoosingVariables),
                  [](const char* name) { return std::getenv(name) != nullptr; });
  for (const char* folder : kVendorFolders) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      if (entry->path().extension() != ".json") continue;
      std::ifstream file(entry->path());
      setup.vendor_files.emplace_back(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
    }
  }
  return setup;
}

GlDriverPreload::~GlDriverPreload() {
  if (m_linking.joinable()) m_linking.join();
}

void GlDriverPreload::StartOnce() {
  if (m_started) return;
  m_started = true;
  try {
    m_linking = std::thread([] {
      // Whatever goes wrong here only leaves the driver for WebKit to link, as it always did.
      try {
        if (OnlyMesaDrivesEgl(CurrentEglVendorSetup())) LinkMesaDriver();
      } catch (...) {
      }
    });
  } catch (...) {
    // No thread or no memory to spare (std::system_error, std::bad_alloc): WebKit links the
    // driver itself.
  }
}

}  // namespace veltrane
