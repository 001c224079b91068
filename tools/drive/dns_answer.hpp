#pragma once

// What a name server of the test's own answers to one DNS message, with no sockets.

#include <netinet/in.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::e2e {

struct DnsAnswer {
  std::string reply;  // empty: the message is not a query; it gets no answer
  // The question's name, lower case, without the trailing dot, when there was one to read.
  std::optional<std::string> name_asked;
};

// A query for a name in `names` (lower case, no trailing dot) gets its address as the answer to
// A (or ANY) and an empty answer to any other type; any other name NXDOMAIN. A question that
// cannot be read gets FORMERR, an operation other than QUERY gets NOTIMP.
DnsAnswer AnswerDnsQuery(std::string_view query, const std::map<std::string, in_addr>& names);

}  // namespace veltrane::e2e
