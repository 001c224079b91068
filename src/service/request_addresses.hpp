#pragma once

#include <string>

namespace veltrane {

// A value as the service expects it in the query string: unreserved characters as they are,
// every other character as upper-case percent-escapes of its UTF-8 bytes.
std::string EncodeQueryValue(const std::string& value);

// The values typed into the window's fields (the account number, the password and the two
// numbers) go with their full-width digits and letters as ASCII ones, then encoded.
std::string RegistrationAddress(const std::string& service_base_address,
                                const std::string& account_number);

// The key texts arrive from the window as they stand and are inserted unencoded.
struct CallRequestTexts {
  std::string account_number;
  std::string password_key;
  std::string password;
  std::string master_key;
  std::string own_number;
  std::string target_key;
  std::string other_number;
};

std::string CallAddress(const std::string& service_base_address, const CallRequestTexts& texts);

}  // namespace veltrane
