// The hosts of the build-time settings as the program sends and guards them.

#include "app/build_time_settings.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// The first is an address as a setting gives it, the second what WithAsciiHosts must make of it;
// they are equal where the host is ASCII already.
struct HostCase {
  const char* written;
  const char* read;
};

class AsciiHostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(AsciiHostTest, EveryAddressNamesItsHostInAscii) {
  // One address fills all three address settings, so a setting left unconverted fails its own
  // check.
  const BuildTimeSettings read =
      WithAsciiHosts({GetParam().written, GetParam().written, GetParam().written, "/usr/bin/电话"});
  EXPECT_EQ(read.ServiceBaseAddress, GetParam().read);
  EXPECT_EQ(read.StartPageAddress, GetParam().read);
  EXPECT_EQ(read.CommunitySiteAddress, GetParam().read);
  EXPECT_EQ(read.BrowserProgramPath, "/usr/bin/电话") << "a path is no address";
}

// Labels are encoded one by one: 电话.test:8471 becomes xn--wny669b.test:8471, its port kept. A host
// already encoded is not encoded twice, and a numeric host, bracketed or not, stays whole.
INSTANTIATE_TEST_SUITE_P(
    Hosts, AsciiHostTest,
    ::testing::Values(HostCase{"http://电话.中国", "http://xn--wny669b.xn--fiqs8s"},
                      HostCase{"https://电话.test:8471", "https://xn--wny669b.test:8471"},
                      HostCase{"http://电话.公司/announce?a=%E4&b=c",
                               "http://xn--wny669b.xn--55qx5d/announce?a=%E4&b=c"},
                      HostCase{"http://xn--wny669b.xn--fiqs8s", "http://xn--wny669b.xn--fiqs8s"},
                      HostCase{"http://127.0.0.1:8470", "http://127.0.0.1:8470"},
                      HostCase{"http://[::1]:8470/x", "http://[::1]:8470/x"},
                      HostCase{"https://phone.example.net", "https://phone.example.net"}));

}  // namespace
}  // namespace veltrane
