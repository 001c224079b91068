#pragma once

#include <stdexcept>
#include <string>

#include "service/random_fraction.hpp"

namespace veltrane {

class FloatingPointFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The random part k of a new account number, 28 <= k <= 8888916.
double NewAccountNumber(RandomFraction& source);

// k in plain decimal whatever the locale: digits only.
std::string WholeNumberText(double k);

// The account number shown to the user: the prefix followed by the random part's text.
std::string JoinAccountNumber(const std::string& prefix, const std::string& random_part_text);

}  // namespace veltrane
