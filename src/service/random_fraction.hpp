#pragma once

#include <cstdint>
#include <random>

namespace veltrane {

// Source of the single-precision fraction behind an account number.
class RandomFraction {
 public:
  virtual ~RandomFraction() = default;
  virtual void ReseedFromClock() = 0;
  // Uniform in [0, 1), never 1.
  virtual float Next() = 0;
};

class ClockSeededFraction final : public RandomFraction {
 public:
  void ReseedFromClock() override;
  float Next() override;

 private:
  std::mt19937_64 m_generator;
  std::uint64_t m_last_draw = 0;
};

}  // namespace veltrane
