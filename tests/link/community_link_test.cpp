// How the community site's browser is started: the address as one argument whatever it holds,
// no shell between, the environment as given, and a clear failure where there is no browser.

#include "link/community_link.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <future>

namespace veltrane {
namespace {

// A browser of the test's own that writes each argument on a line, and then the variable it
// was given, into a pipe that the test reads.
class RecordingBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = g_dir_make_tmp("veltrane-link-XXXXXX", nullptr);
    ASSERT_NE(folder, nullptr);
    program = std::string(folder) + "/browser";
    record = std::string(folder) + "/record";
    std::ofstream(program) << "#!/bin/sh\n"
                              "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                              "  printf 'VELTRANE_MARK=%s\\n' \"$VELTRANE_MARK\"; } > \"" +
                                  record + "\"\n";
    ASSERT_EQ(g_chmod(program.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
  }
  void TearDown() override {
    for (const std::string& file : {program, record}) g_remove(file.c_str());
    g_rmdir(folder);
    g_free(folder);
  }

  // What the browser wrote, once it has closed the pipe. A browser that never comes is stood in
  // for by an empty writer, so that the read ends.
  std::string Recorded() {
    auto reading = std::async(std::launch::async, [this] {
      std::stringstream text;
      text << std::ifstream(record).rdbuf();
      return text.str();
    });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      std::ofstream{record};
      reading.wait();
      return "";
    }
    return reading.get();
  }

  char* folder = nullptr;
  std::string program;
  std::string record;
};

TEST_F(RecordingBrowser, GetsTheAddressAsOneArgumentAndTheEnvironmentAsGiven) {
  for (const std::string address :
       {"http://www.example.net/", "http://www.example.net/a b;touch x|$(id)&`id`'\"",
        "http://xn--wny669b.xn--fiqs8s/论坛?版=1"}) {
    OpenCommunitySite(program, address, {"VELTRANE_MARK=given", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(Recorded(), address + "\nVELTRANE_MARK=given\n") << address;
  }
  EXPECT_FALSE(g_file_test((std::string(folder) + "/x").c_str(), G_FILE_TEST_EXISTS))
      << "a shell read the address";
}

TEST_F(RecordingBrowser, AMissingBrowserIsAFailureThatSaysSo) {
  EXPECT_THROW(OpenCommunitySite(std::string(folder) + "/no-browser", "http://www.example.net/",
                                 {}),
               std::runtime_error);
}

}  // namespace
}  // namespace veltrane
