#include "service/request_addresses.hpp"

#include <glibmm/uriutils.h>

namespace veltrane {

namespace {
constexpr const char* kRegistrationPath = "/phone/?op=reg&new_userid=";
constexpr const char* kCallPath = "/phone/?op=call&userid=";
}  // namespace

std::string EncodeQueryValue(const std::string& value) {
  // allow_utf8 must be false: otherwise non-ASCII characters would travel raw.
  return Glib::uri_escape_string(value, "", false);
}

std::string RegistrationAddress(const std::string& service_base_address,
                                const std::string& account_number) {
  return service_base_address + kRegistrationPath + EncodeQueryValue(account_number);
}

std::string CallAddress(const std::string& service_base_address, const CallRequestTexts& texts) {
  std::string address = service_base_address;
  address += kCallPath;
  address += EncodeQueryValue(texts.account_number);
  address += texts.password_key;
  address += EncodeQueryValue(texts.password);
  address += texts.master_key;
  address += EncodeQueryValue(texts.own_number);
  address += texts.target_key;
  address += EncodeQueryValue(texts.other_number);
  return address;
}

}  // namespace veltrane
