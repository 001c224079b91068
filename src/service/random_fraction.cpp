#include "service/random_fraction.hpp"

#include <chrono>

namespace veltrane {

void ClockSeededFraction::ReseedFromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // Folding in the previous draw keeps two presses within one clock tick apart.
  std::seed_seq seed{static_cast<std::uint64_t>(ticks), m_last_draw};
  m_generator.seed(seed);
}

float ClockSeededFraction::Next() {
  m_last_draw = m_generator();
  // 24 random bits fill a float's mantissa exactly, so the result can never round up to 1.
  constexpr float kOneOver2To24 = 1.0f / 16777216.0f;
  return static_cast<float>(m_last_draw >> 40) * kOneOver2To24;
}

}  // namespace veltrane
