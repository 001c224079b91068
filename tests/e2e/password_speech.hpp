#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace veltrane::e2e {

// From the `from`-th utterance on, neither the password whole nor one of its digits alone, as
// a screen reader's echo of a key would say it.
inline void ExpectThePasswordNeverSpoken(const std::vector<std::string>& spoken, std::size_t from,
                                         const std::string& password) {
  for (std::size_t i = from; i < spoken.size(); ++i) {
    const std::string& line = spoken[i];
    EXPECT_EQ(line.find(password), std::string::npos) << "spoken: '" << line << "'";
    const auto first = line.find_first_not_of(' ');
    const bool one_digit = first != std::string::npos && first == line.find_last_not_of(' ') &&
                           std::isdigit(static_cast<unsigned char>(line[first]));
    EXPECT_FALSE(one_digit && password.find(line[first]) != std::string::npos)
        << "a digit of the password was spoken: '" << line << "'";
  }
}

}  // namespace veltrane::e2e
