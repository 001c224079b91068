// The random part of an account number: its range at the ends of the fraction, the
// floating-point check, plain decimal text whatever the locale, and the clock-seeded source.
// Reading Text5 and writing Text1 are covered by the window's tests.

#include "service/account_number.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <set>

namespace veltrane {
namespace {

class PinnedFraction : public RandomFraction {
 public:
  explicit PinnedFraction(float r) : m_r(r) {}
  void ReseedFromClock() override { ++reseeds; }
  float Next() override { return m_r; }
  int reseeds = 0;

 private:
  float m_r;
};

struct Pinned {
  const char* name;
  float r;
  double k;
  const char* number;
};

class NewAccountNumberAt : public ::testing::TestWithParam<Pinned> {};

TEST_P(NewAccountNumberAt, GivesTheExpectedNumber) {
  PinnedFraction source(GetParam().r);
  const double k = NewAccountNumber(source);
  EXPECT_EQ(k, GetParam().k);
  EXPECT_EQ(JoinAccountNumber("1359", WholeNumberText(k)), GetParam().number);
  EXPECT_EQ(source.reseeds, 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, NewAccountNumberAt,
                         ::testing::Values(Pinned{"zero", 0.0f, 28.0, "135928"},
                                           Pinned{"largest", 1.0f - 0x1p-24f, 8888916.0,
                                                  "13598888916"},
                                           Pinned{"half", 0.5f, 4444472.0, "13594444472"},
                                           Pinned{"smallest", 0x1p-24f, 28.0, "135928"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewAccountNumber, ASignallingFaultIsAFailure) {
  PinnedFraction source(std::numeric_limits<float>::signaling_NaN());
  EXPECT_THROW(NewAccountNumber(source), FloatingPointFault);
}

TEST(WholeNumberText, IsPlainDecimalWhateverTheLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "en_US.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) == nullptr) continue;
    try {
      std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(WholeNumberText(8888916.0), "8888916") << name;
    EXPECT_EQ(WholeNumberText(28.0), "28") << name;
  }
  std::setlocale(LC_ALL, previous.c_str());
  std::locale::global(std::locale::classic());
}

TEST(ClockSeededFraction, StaysInRangeAndVaries) {
  ClockSeededFraction source;
  std::set<double> ks;
  for (int i = 0; i < 20000; ++i) {
    const double k = NewAccountNumber(source);
    ASSERT_GE(k, 28.0);
    ASSERT_LE(k, 8888916.0);
    ASSERT_EQ(k, std::floor(k));
    ks.insert(k);
  }
  // Presses far quicker than any person's still give different numbers.
  EXPECT_GT(ks.size(), 19900u);
}

}  // namespace
}  // namespace veltrane
