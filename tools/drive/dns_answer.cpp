/*
 * Builds the reply to one DNS message purely in memory, from a map of names to IPv4 addresses.
 * AnswerDnsQuery rejects by stages, first non-queries, then other opcodes, then unreadable
 * questions, and only then looks the name up. Its length check must come first, since Read16 and
 * ReplyHeader index the header unchecked.
 */
#include "dns_answer.hpp"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace veltrane::e2e {

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::uint16_t kResponse = 0x8000;
constexpr std::uint16_t kAuthoritative = 0x0400;
constexpr std::uint16_t kRecursionDesired = 0x0100;
constexpr std::uint16_t kRecursionAvailable = 0x0080;
constexpr std::uint16_t kTypeA = 1;
constexpr std::uint16_t kTypeAny = 255;
enum Rcode : std::uint16_t { kNoError = 0, kFormErr = 1, kNxDomain = 3, kNotImp = 4 };

// Big-endian, as DNS sends it; the casts keep bytes above 0x7f from sign-extending. The caller
// ensures that at + 1 is inside.
std::uint16_t Read16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

void Append16(std::string& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value >> 8);
  bytes += static_cast<char>(value & 0xff);
}

struct Question {
  std::string name;
  std::uint16_t type = 0;
  std::size_t end = 0;  // just past it
};

// Labels only: a question carries no compression, and a name longer than DNS allows is no name.
std::optional<Question> ReadQuestion(std::string_view query) {
  Question question;
  std::size_t at = kHeaderSize;
  std::size_t wire_length = 1;
  while (true) {
    if (at >= query.size()) return std::nullopt;
    const auto length = static_cast<unsigned char>(query[at++]);
    if (length == 0) break;
    // A compression pointer has its top two bits set, so it reads as 192 or more and fails here
    // too.
    if (length > 63 || at + length > query.size()) return std::nullopt;
    wire_length += length + 1u;
    if (wire_length > 255) return std::nullopt;
    if (!question.name.empty()) question.name += '.';
    for (const char c : query.substr(at, length)) {
      question.name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    at += length;
  }
  // Type and class take two bytes each; the class is stepped over unread.
  if (at + 4 > query.size()) return std::nullopt;
  question.type = Read16(query, at);
  question.end = at + 4;
  return question;
}

// The header of the reply: the query's ID, opcode and RD, and the counts given.
std::string ReplyHeader(std::string_view query, Rcode rcode, std::uint16_t questions,
                        std::uint16_t answers) {
  // A plain query with flags 0x0100 for an unknown name gets 0x8583 back.
  const std::uint16_t flags = Read16(query, 2);
  std::string reply(query.substr(0, 2));
  Append16(reply, kResponse | (flags & 0x7800) | (flags & kRecursionDesired) | kAuthoritative |
                      kRecursionAvailable | rcode);
  Append16(reply, questions);
  Append16(reply, answers);
  Append16(reply, 0);
  Append16(reply, 0);
  return reply;
}

}  // namespace

DnsAnswer AnswerDnsQuery(std::string_view query, const std::map<std::string, in_addr>& names) {
  if (query.size() < kHeaderSize || (Read16(query, 2) & kResponse) != 0) return {};
  const unsigned opcode = (Read16(query, 2) >> 11) & 0xf;
  if (opcode != 0) return {ReplyHeader(query, kNotImp, 0, 0), std::nullopt};
  // A question count of zero or above one is refused like an unreadable question.
  const auto question = Read16(query, 4) == 1 ? ReadQuestion(query) : std::nullopt;
  if (!question) return {ReplyHeader(query, kFormErr, 0, 0), std::nullopt};

  const auto known = names.find(question->name);
  // A known name asked for another type, such as AAAA, still gets kNoError with no answers, so the
  // client doesn't take the name as missing.
  const bool answered =
      known != names.end() && (question->type == kTypeA || question->type == kTypeAny);
  std::string reply =
      ReplyHeader(query, known == names.end() ? kNxDomain : kNoError, 1, answered ? 1 : 0);
  // Copied as sent, so the client sees its own letter case again; whatever followed the question
  // is left out.
  reply.append(query.substr(kHeaderSize, question->end - kHeaderSize));
  if (answered) {
    Append16(reply, 0xc000 | kHeaderSize);  // the question's name
    Append16(reply, kTypeA);
    Append16(reply, 1);  // IN
    Append16(reply, 0);
    Append16(reply, 0);  // a TTL of 0: nothing caches it past the test
    Append16(reply, 4);
    // s_addr is already in network byte order, so its bytes go in unswapped.
    reply.append(reinterpret_cast<const char*>(&known->second.s_addr), 4);
  }
  return {reply, question->name};
}

}  // namespace veltrane::e2e
