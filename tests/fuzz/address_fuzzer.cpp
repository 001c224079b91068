// libFuzzer target over the address builders: any four values, split from the input, must come
// back through an independent decoder as the service reads them (full-width digits and letters
// as ASCII), with the five parameters in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/half_width.hpp"
#include "service/request_addresses.hpp"
#include "support/query_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string values[4];
  int field = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // A zero byte moves on to the next value, so that every byte pattern can reach every field.
    if (data[i] == 0 && field < 3) {
      ++field;
    } else {
      values[field] += static_cast<char>(data[i]);
    }
  }
  std::string sent[4];
  for (int i = 0; i < 4; ++i) sent[i] = veltrane::HalfWidthDigitsAndLetters(values[i]);
  const veltrane::CallRequestTexts texts{values[0], "&password=", values[1], "&master=",
                                         values[2], "&target=",   values[3]};
  std::string path;
  veltrane::testing::QueryParameters params;
  if (!veltrane::testing::DecodeQuery(veltrane::CallAddress("http://h", texts), &path, &params) ||
      path != "http://h/phone/") {
    std::abort();
  }
  const veltrane::testing::QueryParameters expected{{"op", "call"},
                                                    {"userid", sent[0]},
                                                    {"password", sent[1]},
                                                    {"master", sent[2]},
                                                    {"target", sent[3]}};
  if (params != expected) std::abort();

  if (!veltrane::testing::DecodeQuery(veltrane::RegistrationAddress("http://h", values[0]), &path,
                                      &params) ||
      params != veltrane::testing::QueryParameters{{"op", "reg"}, {"new_userid", sent[0]}}) {
    std::abort();
  }
  return 0;
}
