#pragma once

#include <string>

namespace veltrane {

// The build-time texts; there is no configuration at run time.
struct BuildTimeSettings {
  std::string ServiceBaseAddress;
  std::string StartPageAddress;
  std::string CommunitySiteAddress;
  std::string BrowserProgramPath;
};

// The settings with every address's host in the ASCII form that resolvers and servers read (an
// IDN such as 电话.中国 as xn--wny669b.xn--fiqs8s), as a packager may write it either way; all
// else as it stands. The requests, the guard and the browser then all name the same host.
BuildTimeSettings WithAsciiHosts(BuildTimeSettings settings);

}  // namespace veltrane
