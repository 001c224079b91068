/*
 * Draws a random whole number, turns it into digits and joins them to a prefix.
 */
#include "service/account_number.hpp"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace veltrane {

namespace {
constexpr double kMultiplier = 8888889.0;
constexpr double kAddend = 28.0;
}  // namespace

double NewAccountNumber(RandomFraction& source) {
  source.ReseedFromClock();
  const float r = source.Next();
  std::feclearexcept(FE_ALL_EXCEPT);
  // volatile keeps the compiler from moving the arithmetic past the status check.
  volatile double x = static_cast<double>(r) * kMultiplier + kAddend;
  // The inexact flag is left out, since ordinary rounding raises it.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
    throw FloatingPointFault("账号计算出现浮点错误");
  }
  // A fraction of 0.5 gives 4444472.5, floored to 4444472.
  return std::floor(x);
}

std::string WholeNumberText(double k) {
  char digits[24];
  // A 64-bit value has at most 20 digits, so the buffer always suffices.
  const auto result =
      std::to_chars(std::begin(digits), std::end(digits), static_cast<std::uint64_t>(k));
  return std::string(digits, result.ptr);
}

std::string JoinAccountNumber(const std::string& prefix, const std::string& random_part_text) {
  return prefix + random_part_text;
}

}  // namespace veltrane
