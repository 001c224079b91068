#pragma once

#include <map>
#include <string>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

// The program's own locale for a case: compiled into the run's folder, so that the test needs
// no locale installed on the machine.
inline std::map<std::string, std::string> LocaleEnvironment(const std::string& locale) {
  std::map<std::string, std::string> environment{
      {"LC_ALL", locale}, {"LANG", locale}, {"LANGUAGE", ""}};
  if (locale == "zh_CN.UTF-8") {
    static const std::string path = [] {
      const std::string folder = RunDirectory() + "/locale";
      RunCommand("mkdir -p " + folder + " && localedef -i zh_CN -f UTF-8 " + folder +
                 "/zh_CN.UTF-8 2>&1");
      return folder;
    }();
    environment.emplace("LOCPATH", path);
  }
  return environment;
}

// The two locales that every case runs in, and the suffix each gives a test's name.
inline constexpr const char* kLocales[] = {"C.UTF-8", "zh_CN.UTF-8"};
inline std::string LocaleSuffix(const std::string& locale) {
  return locale == "C.UTF-8" ? "_CUTF8" : "_zhCN";
}

}  // namespace veltrane::e2e
