/*
 * Judges made-up EGL vendor setups first, then runs the real preload on the machine at hand. Each
 * setup pairs the texts of the vendor files with a flag for a choice made by the user, and passes
 * when Mesa's file is the only one and the flag is off. The last test puts the machine's own setup
 * to the same question and skips if the answer is no. It needs a process in which the driver is
 * not yet loaded, since it compares the loaded libraries before and after.
 */
#include "status/strip/gl_driver_preload.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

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

}  // namespace
}  // namespace veltrane
