#pragma once

#include <string>

namespace veltrane {

// The build-time texts; there is no configuration at run time.
struct Settings {
  std::string ServiceBaseAddress;
  std::string StartPageAddress;
  std::string CommunitySiteAddress;
  std::string BrowserProgramPath;
};

}  // namespace veltrane
