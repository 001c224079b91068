#pragma once

// What a call must be at the service: every field as the user gave it, and nothing else.

#include <gtest/gtest.h>

#include <string>

#include "support/query_decoder.hpp"

namespace veltrane::e2e {

inline void ExpectTheCallWhole(const std::string& target, const std::string& account,
                               const std::string& password, const std::string& own_number,
                               const std::string& other_number) {
  std::string path;
  testing::QueryParameters parameters;
  ASSERT_TRUE(testing::DecodeQuery(target, &path, &parameters)) << "a malformed escape";
  const testing::QueryParameters expected{{"op", "call"},
                                          {"userid", account},
                                          {"password", password},
                                          {"master", own_number},
                                          {"target", other_number}};
  EXPECT_EQ(parameters, expected) << "the call did not arrive whole";
}

}  // namespace veltrane::e2e
