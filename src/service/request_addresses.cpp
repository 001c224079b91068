#include "service/request_addresses.hpp"

#include <glib.h>

#include "service/half_width.hpp"

namespace veltrane {

namespace {
constexpr const char* kRegistrationPath = "/phone/?op=reg&new_userid=";
constexpr const char* kCallPath = "/phone/?op=call&userid=";

std::string EscapeWithoutZeros(const std::string& value) {
  // allow_utf8 must be false: otherwise non-ASCII characters would travel raw.
  g_autofree char* escaped = g_uri_escape_string(value.c_str(), "", FALSE);
  return escaped;
}

// What the user typed into a field, as the service reads it.
std::string FieldValue(const std::string& typed) {
  return EncodeQueryValue(HalfWidthDigitsAndLetters(typed));
}
}  // namespace

std::string EncodeQueryValue(const std::string& value) {
  // GLib reads a C string and would stop at a zero byte, dropping the rest of the value; the
  // pieces between zero bytes are escaped one by one instead.
  std::string encoded;
  std::size_t start = 0;
  for (std::size_t zero = value.find('\0'); zero != std::string::npos;
       zero = value.find('\0', start)) {
    encoded += EscapeWithoutZeros(value.substr(start, zero - start));
    encoded += "%00";
    start = zero + 1;
  }
  return encoded + EscapeWithoutZeros(value.substr(start));
}

std::string RegistrationAddress(const std::string& service_base_address,
                                const std::string& account_number) {
  return service_base_address + kRegistrationPath + FieldValue(account_number);
}

std::string CallAddress(const std::string& service_base_address, const CallRequestTexts& texts) {
  std::string address = service_base_address;
  address += kCallPath;
  address += FieldValue(texts.account_number);
  address += texts.password_key;
  address += FieldValue(texts.password);
  address += texts.master_key;
  address += FieldValue(texts.own_number);
  address += texts.target_key;
  address += FieldValue(texts.other_number);
  return address;
}

}  // namespace veltrane
