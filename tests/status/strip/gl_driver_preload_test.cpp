#include "status/strip/gl_driver_preload.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace veltrane {
namespace {

const std::string kMesa =
    R"({"file_format_version": "1.0.0", "ICD": {"library_path": "libEGL_mesa.so.0"}})";
const std::string kNvidia =
    R"({"file_format_version": "1.0.0", "ICD": {"library_path": "libEGL_nvidia.so.0"}})";

struct VendorCase {
  const char* name;
  EglVendorSetup setup;
  bool mesa_drives;
};

class OnlyMesaDrivesEglTest : public ::testing::TestWithParam<VendorCase> {};

TEST_P(OnlyMesaDrivesEglTest, JudgesTheVendorSetup) {
  EXPECT_EQ(OnlyMesaDrivesEgl(GetParam().setup), GetParam().mesa_drives);
}

INSTANTIATE_TEST_SUITE_P(
    Setups, OnlyMesaDrivesEglTest,
    ::testing::Values(VendorCase{"MesaAlone", {{kMesa}, false}, true},
                      VendorCase{"MesaBesideNvidia", {{kNvidia, kMesa}, false}, false},
                      VendorCase{"NvidiaAlone", {{kNvidia}, false}, false},
                      VendorCase{"NoVendorFile", {{}, false}, false},
                      VendorCase{"MesaButTheUserChooses", {{kMesa}, true}, false}),
    [](const ::testing::TestParamInfo<VendorCase>& info) { return std::string(info.param.name); });

// The library that holds Mesa's Gallium drivers: libgallium from Mesa 24.2, the dri megadriver
// before it.
bool MesaDriverIsLoaded() {
  // The walk stops at the first callback that returns nonzero and hands that value back, so nought
  // means that no library matched.
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void*) {
               // The main program is commonly listed with an empty name, which matches neither
               // pattern.
               const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
               return name.find("/libgallium") != std::string_view::npos ||
                              name.find("/dri/") != std::string_view::npos
                          ? 1
                          : 0;
             },
             nullptr) != 0;
}

TEST(GlDriverPreload, LinksMesasDriverBeforeAnyDisplayAsksForIt) {
  if (!OnlyMesaDrivesEgl(CurrentEglVendorSetup())) {
    GTEST_SKIP() << "Mesa is not this machine's only EGL vendor, so nothing is linked ahead";
  }
  ASSERT_FALSE(MesaDriverIsLoaded()) << "the test process linked the driver by itself";
  {
    GlDriverPreload preload;
    preload.StartOnce();
    // A second call must do no harm.
    preload.StartOnce();
  }  // joined
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so the check cannot load it
  // and pass by its own doing.
  EXPECT_NE(dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_TRUE(MesaDriverIsLoaded());
}

// Each of these runs in a fresh process of its own, which has linked no driver yet, and ends
// with 0 where the preload did as it should.
class GlDriverPreloadAlone : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] void PreloadWhereTheUserChoosesTheVendor() {
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nowhere/vendor.json", 1);
  {
    GlDriverPreload preload;
    preload.StartOnce();
  }
  std::exit(MesaDriverIsLoaded() ? 1 : 0);
}

TEST_F(GlDriverPreloadAlone, LinksNothingWhereTheUserChoosesTheVendor) {
  EXPECT_EXIT(PreloadWhereTheUserChoosesTheVendor(), ::testing::ExitedWithCode(0), "");
}

// The address space as it is mapped now, in bytes.
rlim_t MappedNow() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

void* Nothing(void*) { return nullptr; }

[[noreturn]] void PreloadWithNoRoomForAThread() {
  const rlimit limit{MappedNow() + 256 * 1024, RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, Nothing, nullptr) == 0) std::exit(3);  // room after all
  {
    GlDriverPreload preload;
    preload.StartOnce();
  }
  std::exit(0);
}

// A process with no room left for another thread's stack, nor much for its heap, goes on
// without the preload.
TEST_F(GlDriverPreloadAlone, AProcessWithNoRoomForItsThreadGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds more address space than any limit here would leave";
#endif
  EXPECT_EXIT(PreloadWithNoRoomForAThread(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace veltrane
