// The test's own name service and the host of another site that the leak tests watch: names are
// looked up as a browser's network process looks them up (getaddrinfo in this process's
// namespaces, with AI_ADDRCONFIG), the name server answers raw queries over UDP and TCP, the
// machine's files are back when the resolver ends, and the other host records what reaches it.
// Whether the program's pages reach either is the leak tests' part.

#include "own_resolver.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "counting_host.hpp"
#include "processes.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;
using standin::CountingHost;
using standin::HostRequest;

// result is getaddrinfo's own return code, zero on success. On a failed lookup addresses stays
// empty, so a test looks at result before it reads an address.
struct Lookup {
  int result;
  std::vector<std::string> addresses;
};

// Asks for both address families, but for stream sockets alone, so that an address is not listed
// again for each socket type. AI_ADDRCONFIG leaves out a family that the machine has no address of
// beyond loopback; passing 0 asks for both regardless.
Lookup Resolve(const std::string& name, int flags = AI_ADDRCONFIG) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  Lookup lookup{getaddrinfo(name.c_str(), "80", &hints, &found), {}};
  // found starts as null, so a failed lookup passes straight through the loop and gives an empty
  // list.
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    char text[INET6_ADDRSTRLEN] = "";
    // inet_ntop takes the bare address rather than the sockaddr around it, and the two families
    // keep it in different places. Reading an IPv6 entry as sockaddr_in would print the wrong
    // bytes.
    const void* address =
        at->ai_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr);
    inet_ntop(at->ai_family, address, text, sizeof text);
    lookup.addresses.push_back(text);
  }
  if (found != nullptr) freeaddrinfo(found);
  return lookup;
}

// The comparison is exact, so an expected name is written as NamesAsked gives it, in lower case
// and without a final dot. How often a name was asked does not matter here, as one lookup may send
// both an A and an AAAA query.
bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// --- Names, as a browser's network process looks them up

struct UnknownName {
  const char* name;
  const char* asked;  // as NamesAsked reports it
  const char* label;
};
void PrintTo(const UnknownName& row, std::ostream* out) { *out << row.label; }

class OwnResolverUnknownName : public ::testing::TestWithParam<UnknownName> {};

TEST_P(OwnResolverUnknownName, IsAskedOfItsServerAndResolvesNowhere) {
  const OwnResolver resolver;
  const Lookup lookup = Resolve(GetParam().name);
  // The message is built only when the check fails, that is when the lookup succeeded and there is
  // a first address to print.
  EXPECT_NE(lookup.result, 0) << "resolved to " << lookup.addresses.front();
  EXPECT_TRUE(Has(resolver.NamesAsked(), GetParam().asked))
      << "the server was not asked; it was asked " << resolver.NamesAsked().size() << " names";
}

// The second row pins the form in which names are recorded: "Probe-456.LEAK.Test." goes in with
// capitals and a root dot, and "probe-456.leak.test" is expected back. The third is already in its
// ASCII form, so no conversion by the C library is involved.
INSTANTIATE_TEST_SUITE_P(
    OwnResolver, OwnResolverUnknownName,
    ::testing::Values(UnknownName{"probe-123.leak.test", "probe-123.leak.test", "Plain"},
                      UnknownName{"Probe-456.LEAK.Test.", "probe-456.leak.test", "MixedCaseRooted"},
                      UnknownName{"xn--wny669b.xn--0zwm56d", "xn--wny669b.xn--0zwm56d",
                                  "ChineseAsAscii"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OwnResolver, NamesInItsHostsResolveWithoutAskingTheServer) {
  struct Row {
    const char* asked;
    const char* address;
  };
  // 电话.测试 in the form a browser looks it up in.
  const OwnResolver resolver(
      {{"service.veltrane.test", "127.0.0.5"}, {"xn--wny669b.xn--0zwm56d", "127.0.0.6"}});
  // The capitals in the second row show that a hosts entry matches whatever the case. localhost is
  // not among the entries given to the resolver, so it has to be in the hosts file that covers the
  // machine's.
  for (const Row& row :
       {Row{"service.veltrane.test", "127.0.0.5"}, Row{"SERVICE.Veltrane.test", "127.0.0.5"},
        Row{"xn--wny669b.xn--0zwm56d", "127.0.0.6"}, Row{"localhost", "127.0.0.1"}}) {
    SCOPED_TRACE(row.asked);
    const Lookup lookup = Resolve(row.asked);
    ASSERT_EQ(lookup.result, 0) << gai_strerror(lookup.result);
    EXPECT_TRUE(Has(lookup.addresses, row.address));
  }
  EXPECT_TRUE(resolver.NamesAsked().empty()) << "asked " << resolver.NamesAsked().front();
}

// The entry is given with capitals and looked up in lower case, so the server has to match names
// without regard to case. Unlike a hosts entry, this one must also show up in NamesAsked.
TEST(OwnResolver, NamesOfItsServerResolveThroughIt) {
  const OwnResolver resolver({}, {{"Service.Veltrane.Test", "127.0.0.7"}});
  // Without AI_ADDRCONFIG an AAAA query goes too, and its empty answer leaves the A record.
  for (const int flags : {AI_ADDRCONFIG, 0}) {
    SCOPED_TRACE(flags);
    const Lookup lookup = Resolve("service.veltrane.test", flags);
    ASSERT_EQ(lookup.result, 0) << gai_strerror(lookup.result);
    // Compares with a list of the same length filled with the one address, so any number of
    // repeats passes but a different address does not. An empty list would pass as well, which is
    // why the next check is needed.
    EXPECT_EQ(lookup.addresses, std::vector<std::string>(lookup.addresses.size(), "127.0.0.7"));
    EXPECT_FALSE(lookup.addresses.empty());
  }
  EXPECT_TRUE(Has(resolver.NamesAsked(), "service.veltrane.test"));
}

// Counts the entries of the run's folder whose names begin with "resolver-"; rfind with position 0
// can match only at the start. The count is 1 while one resolver lives and 0 once it has ended.
int ResolverFolders() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(RunDirectory())) {
    count += entry.path().filename().string().rfind("resolver-", 0) == 0 ? 1 : 0;
  }
  return count;
}

// As the program's network process does: another program, without the test's capabilities.
TEST(OwnResolver, ServesTheProgramsTheTestStarts) {
  const OwnResolver resolver({{"service.veltrane.test", "127.0.0.5"}});
  const auto lookup = [](const std::string& name) {
    // getent is a separate process, so it sees the resolver only through the files and network it
    // inherits. Its output goes to a log that the failure messages below read back.
    return RunToEnd({"/usr/bin/getent", "ahosts", name}, EnvironmentWith({}), RunPath("getent.log"),
                    std::chrono::seconds(60));
  };
  EXPECT_EQ(lookup("service.veltrane.test"), 0) << ReadWholeFile(RunPath("getent.log"));
  // Checked before the unknown name is looked up, since that lookup adds to the same list.
  EXPECT_TRUE(resolver.NamesAsked().empty());
  // getent exits with 2 when a key is not found, which tells an unknown name from a getent that
  // failed to run properly.
  EXPECT_EQ(lookup("probe-789.leak.test"), 2) << ReadWholeFile(RunPath("getent.log"));
  EXPECT_TRUE(Has(resolver.NamesAsked(), "probe-789.leak.test"));
}

TEST(OwnResolver, PutsTheMachinesFilesBackWhenItEnds) {
  const std::vector<std::string> files = {"/etc/resolv.conf", "/etc/hosts", "/etc/nsswitch.conf"};
  std::vector<std::string> before;
  for (const auto& file : files) before.push_back(ReadWholeFile(file));
  {
    // The inner block ends the resolver before the files are compared again; while it lives, all
    // reads of /etc here see its files.
    const OwnResolver resolver;
    EXPECT_NE(ReadWholeFile("/etc/resolv.conf").find("nameserver 10.77.0.1\n"), std::string::npos);
    EXPECT_NE(ReadWholeFile("/etc/nsswitch.conf").find("\nhosts: files dns\n"), std::string::npos);
    EXPECT_EQ(ResolverFolders(), 1);
  }
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadWholeFile(files[i]), before[i]);
  EXPECT_EQ(ResolverFolders(), 0) << "its files are left behind";
  // Its address and port are free again for the next.
  const OwnResolver next({}, {{"again.test", "127.0.0.8"}});
  EXPECT_EQ(Resolve("again.test").addresses.front(), "127.0.0.8");
}

// Each bad entry must make the constructor throw and leave /etc/resolv.conf reading as before. The
// good resolver at the end shows that a throw part of the way leaves nothing behind that blocks
// the next.
TEST(OwnResolver, RefusesEntriesThatAreNoNameAndAddress) {
  struct Row {
    const char* label;
    std::map<std::string, std::string> hosts, names;
  };
  const std::string resolv_conf = ReadWholeFile("/etc/resolv.conf");
  for (const Row& row :
       {Row{"SpaceInName", {{"two words.test", "127.0.0.1"}}, {}},
        Row{"LineInName", {{"a.test\n10.0.0.1", "127.0.0.1"}}, {}},
        Row{"CommentAsName", {{"#a.test", "127.0.0.1"}}, {}},
        Row{"EmptyName", {{"", "127.0.0.1"}}, {}}, Row{"NoAddress", {{"a.test", "nowhere"}}, {}},
        Row{"SecondAddress", {{"a.test", "127.0.0.1 b.test"}}, {}},
        Row{"ServerV6", {}, {{"a.test", "::1"}}},
        Row{"ServerNoAddress", {}, {{"a.test", "127.0.0"}}}}) {
    SCOPED_TRACE(row.label);
    EXPECT_THROW(OwnResolver(row.hosts, row.names), std::invalid_argument);
    EXPECT_EQ(ReadWholeFile("/etc/resolv.conf"), resolv_conf);
  }
  // Nothing of a refused one stays in the way.
  const OwnResolver resolver({{"a.test", "::1"}});
  // Flags of 0, because AI_ADDRCONFIG could drop the IPv6 address on a machine that has none
  // beyond loopback.
  EXPECT_EQ(Resolve("a.test", 0).addresses, std::vector<std::string>{"::1"});
}

// --- The machine's /etc as Debian roots have it

enum class ResolvConf { kFile, kAbsoluteLink, kRelativeLink, kDanglingLink, kMissing };
struct EtcRow {
  const char* label;
  ResolvConf resolv_conf;
};
void PrintTo(const EtcRow& row, std::ostream* out) { *out << row.label; }

// An /etc of the test's own over the machine's, for as long as it lives: hosts, nsswitch.conf
// and resolv.conf as the row has it, a link leading into a folder beside it, as systemd-resolved
// links it into /run.
class MachineEtc {
 public:
  // Fills the folder first and binds it over /etc last, so the resolver finds a complete /etc. The
  // link's folder is made for every row, even where no file goes into it, because Contents lists
  // it and the destructor removes it.
  explicit MachineEtc(ResolvConf resolv_conf) {
    std::filesystem::create_directories(m_etc);
    std::filesystem::create_directories(m_stub.parent_path());
    std::ofstream(m_etc + "/hosts") << "127.0.0.1 localhost\n";
    std::ofstream(m_etc + "/nsswitch.conf") << "passwd: files\nhosts: files mdns4_minimal dns\n";
    // This path is right only once the folder is mounted at /etc, where ".." is the root. With a
    // run folder of /tmp/r, the link would read "../tmp/r/run/systemd/resolve/stub-resolv.conf",
    // which from /etc leads to /tmp/r/run/systemd/resolve.
    const auto relative = std::filesystem::path("..") / m_stub.relative_path();
    switch (resolv_conf) {
      case ResolvConf::kFile:
        std::ofstream(m_etc + "/resolv.conf") << kMachineResolvConf;
        break;
      case ResolvConf::kAbsoluteLink:
      case ResolvConf::kRelativeLink:
        // Only the two working links get a file to lead to; the dangling one enters at the next
        // case and so points at a file that was never written.
        std::ofstream(m_stub) << kMachineResolvConf;
        [[fallthrough]];
      case ResolvConf::kDanglingLink:
        std::filesystem::create_symlink(
            resolv_conf == ResolvConf::kRelativeLink ? relative : m_stub, m_etc + "/resolv.conf");
        break;
      case ResolvConf::kMissing:
        break;
    }
    // The bind mount needs the right to mount in this process's mount namespace. The folder stays
    // reachable under its own path too, and that is the path Contents reads.
    if (mount(m_etc.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
      throw std::runtime_error(std::string("cannot cover /etc: ") + std::strerror(errno));
    }
  }
  // Uncovers the machine's /etc before the folder behind it is deleted. MNT_DETACH takes the mount
  // off the path at once, even if something still holds a file in it open.
  ~MachineEtc() {
    umount2("/etc", MNT_DETACH);
    std::filesystem::remove_all(m_etc);
    std::filesystem::remove_all(m_stub.parent_path());
  }
  // A copy would unmount /etc a second time and delete the folders under the first one, so there
  // is none.
  MachineEtc(const MachineEtc&) = delete;
  MachineEtc& operator=(const MachineEtc&) = delete;

  // What is in the folders, the machine's disk as the resolver sees it.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> contents;
    for (const auto& folder : {m_etc, m_stub.parent_path().string()}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // A link is recorded as its target, such as "-> /some/path", and not followed. A link
        // replaced by a plain file of the same text would therefore show as a change, and a
        // dangling link can be recorded too.
        contents[entry.path()] = entry.is_symlink()
                                     ? "-> " + std::filesystem::read_symlink(entry).string()
                                     : ReadWholeFile(entry.path());
      }
    }
    return contents;
  }

  // An address from a range reserved for documentation, so the text cannot be mistaken for the
  // resolver's own nameserver line when the test looks for it.
  static constexpr const char* kMachineResolvConf = "nameserver 192.0.2.53\n";

 private:
  std::string m_etc = RunPath("etc");
  std::filesystem::path m_stub = RunPath("run/systemd/resolve/stub-resolv.conf");
};

class OwnResolverOverEtc : public ::testing::TestWithParam<EtcRow> {};

TEST_P(OwnResolverOverEtc, CoversWhatResolvConfLeadsToOrSaysWhyNot) {
  // Declared outside the blocks that make a resolver, so it outlives them: the resolver takes its
  // covers off while this /etc is still in place, and Contents is compared after that.
  const MachineEtc etc(GetParam().resolv_conf);
  const auto before = etc.Contents();
  const bool missing = GetParam().resolv_conf == ResolvConf::kDanglingLink ||
                       GetParam().resolv_conf == ResolvConf::kMissing;
  if (missing) {
    try {
      const OwnResolver resolver;
      ADD_FAILURE() << "made a resolver with no /etc/resolv.conf to cover";
    } catch (const std::runtime_error& error) {
      // Any runtime_error would be caught here, so the message has to name the file that could not
      // be covered.
      EXPECT_NE(std::string(error.what()).find("/etc/resolv.conf"), std::string::npos)
          << error.what();
    }
  } else {
    const OwnResolver resolver({{"service.veltrane.test", "127.0.0.5"}});
    // For the two link rows this read follows the link, so it passes only if the file at its end
    // is covered.
    EXPECT_EQ(ReadWholeFile("/etc/resolv.conf").find(MachineEtc::kMachineResolvConf),
              std::string::npos);
    // Only the hosts line changes: mdns4_minimal is gone from it, leaving files and then dns,
    // while the passwd line is kept as it was.
    EXPECT_EQ(ReadWholeFile("/etc/nsswitch.conf"), "passwd: files\nhosts: files dns\n");
    EXPECT_EQ(Resolve("service.veltrane.test").addresses.front(), "127.0.0.5");
    EXPECT_NE(Resolve("probe-321.leak.test").result, 0);
    EXPECT_TRUE(Has(resolver.NamesAsked(), "probe-321.leak.test"));
  }
  EXPECT_EQ(etc.Contents(), before) << "the machine's files changed";
}

INSTANTIATE_TEST_SUITE_P(OwnResolver, OwnResolverOverEtc,
                         ::testing::Values(EtcRow{"File", ResolvConf::kFile},
                                           EtcRow{"AbsoluteLink", ResolvConf::kAbsoluteLink},
                                           EtcRow{"RelativeLink", ResolvConf::kRelativeLink},
                                           EtcRow{"DanglingLink", ResolvConf::kDanglingLink},
                                           EtcRow{"Missing", ResolvConf::kMissing}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- The server, asked directly

std::string Query(std::uint16_t id, std::uint16_t flags, const std::string& question) {
  // The twelve bytes of a DNS header, high byte first: the ID 0x1201 goes out as 0x12 0x01. The
  // question count is 1 whatever follows, so a damaged question still claims to be one.
  std::string packet{static_cast<char>(id >> 8),
                     static_cast<char>(id & 0xff),
                     static_cast<char>(flags >> 8),
                     static_cast<char>(flags & 0xff),
                     0,
                     1,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0};
  return packet + question;
}

// A question of those labels, its type and class IN.
std::string Question(const std::vector<std::string>& labels, std::uint8_t type) {
  // Each label goes behind a byte of its length, and a zero byte ends the name. {"Known", "TEST"}
  // with type 1 gives 5 Known 4 TEST 0, then 0 1 for the type and 0 1 for the class, 16 bytes in
  // all.
  std::string question;
  for (const auto& label : labels) question += static_cast<char>(label.size()) + label;
  return question + std::string{0, 0, static_cast<char>(type), 0, 1};
}

// Waits ten seconds at most. A timeout, an error and a connection closed by the server all come
// back as nullopt, so the caller simply stops reading.
std::optional<std::string> ReceiveWithin(int fd, std::size_t limit) {
  pollfd readable{fd, POLLIN, 0};
  if (poll(&readable, 1, 10000) != 1) return std::nullopt;
  std::string reply(limit, '\0');
  const ssize_t got = recv(fd, reply.data(), reply.size(), 0);
  if (got <= 0) return std::nullopt;
  reply.resize(static_cast<std::size_t>(got));
  return reply;
}

// On a UDP socket connect sends nothing; it fixes the peer, so send needs no address and datagrams
// from elsewhere are not delivered. On TCP it makes the connection. The caller closes the
// descriptor, and gets -1 if there is none.
int ConnectedSocket(int type) {
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(53);
  inet_pton(AF_INET, OwnResolver::kServerAddress, &server.sin_addr);
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The first `expected` replies to the queries, sent over UDP one datagram each, or over one TCP
// connection, each message behind its two bytes of length.
std::vector<std::string> Ask(const std::vector<std::string>& queries, int type,
                             std::size_t expected) {
  const int fd = ConnectedSocket(type);
  std::vector<std::string> replies;
  if (fd < 0) return replies;
  for (const auto& query : queries) {
    // High byte first: a query of 28 bytes is sent behind 0 and 28. UDP keeps message borders by
    // itself and gets no length.
    const std::string length{static_cast<char>(query.size() >> 8), static_cast<char>(query.size())};
    const std::string framed = type == SOCK_STREAM ? length + query : query;
    send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
  }
  std::string stream;
  // If the server answers fewer than expected, the wait runs out and a short list is returned,
  // which the caller's size check reports.
  while (replies.size() < expected) {
    const auto received = ReceiveWithin(fd, 65536);
    if (!received) break;
    if (type == SOCK_DGRAM) {
      replies.push_back(*received);
      continue;
    }
    stream += *received;
    // One read from TCP may hold half a message or several. With a length of 28 and only 20 bytes
    // behind it, the loop stops and keeps them for the next read to complete.
    while (stream.size() >= 2) {
      // The casts keep a byte of 0x80 or more from turning negative and spoiling the length.
      const std::size_t length =
          static_cast<unsigned char>(stream[0]) << 8 | static_cast<unsigned char>(stream[1]);
      if (stream.size() < 2 + length) break;
      replies.push_back(stream.substr(2, length));
      stream.erase(0, 2 + length);
    }
  }
  close(fd);
  return replies;
}

struct Asked {
  const char* label;
  std::string query;
  int rcode;
  int answers;
};

// The code is the low four bits of the fourth byte. This and AnswerCount index into the header
// unchecked, so the reply must first be known to have its twelve bytes.
int Rcode(const std::string& reply) { return reply[3] & 0xf; }
int AnswerCount(const std::string& reply) {
  return static_cast<unsigned char>(reply[6]) << 8 | static_cast<unsigned char>(reply[7]);
}

TEST(OwnResolverServer, AnswersEachQueryAsItCame) {
  const std::string known_a = Question({"Known", "TEST"}, 1);
  // The codes are DNS's own: 0 no error, 1 malformed, 3 no such name, 4 not implemented. KnownAaaa
  // expects 0 with no answers, since the name exists and only lacks an IPv6 address. Compressed
  // holds a pointer to byte 12, where the pointer itself stands, so following it would never end.
  // CutShort breaks off one byte into a label of four, and LabelPastEnd claims 40 bytes and has
  // two.
  const std::vector<Asked> rows = {
      {"KnownA", Query(0x1201, 0x0100, known_a), 0, 1},
      {"KnownAny", Query(0x1202, 0x0100, Question({"known", "test"}, 255)), 0, 1},
      {"KnownAaaa", Query(0x1203, 0x0100, Question({"known", "test"}, 28)), 0, 0},
      {"UnknownA", Query(0x1204, 0x0100, Question({"secret-13800138000", "test"}, 1)), 3, 0},
      {"Compressed", Query(0x1205, 0x0100, std::string{'\xc0', 12, 0, 1, 0, 1}), 1, 0},
      {"CutShort", Query(0x1206, 0x0100, known_a.substr(0, 8)), 1, 0},
      {"LabelPastEnd", Query(0x1207, 0x0100, std::string{40, 'a', 'b'}), 1, 0},
      {"Status", Query(0x1208, 0x1000, known_a), 4, 0},
  };
  // A reply that arrives at the server's port gets no answer, and does not hold up the next.
  std::vector<std::string> queries = {Query(0x1200, 0x8180, known_a)};
  // The stray reply has no row of its own, so as long as it gets no answer, replies[i] belongs to
  // rows[i].
  for (const auto& row : rows) queries.push_back(row.query);

  const OwnResolver resolver({}, {{"known.test", "127.0.0.9"}});
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    SCOPED_TRACE(type == SOCK_DGRAM ? "UDP" : "TCP");
    const auto replies = Ask(queries, type, rows.size());
    ASSERT_EQ(replies.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].label);
      const std::string& reply = replies[i];
      ASSERT_GE(reply.size(), 12u);
      EXPECT_EQ(reply.substr(0, 2), rows[i].query.substr(0, 2)) << "not the query's ID";
      EXPECT_NE(reply[2] & 0x80, 0) << "not a response";
      EXPECT_EQ(Rcode(reply), rows[i].rcode);
      EXPECT_EQ(AnswerCount(reply), rows[i].answers);
      if (rows[i].answers == 1) {
        // The address is the last field of an A record, so these four bytes also show that nothing
        // follows the one answer.
        EXPECT_EQ(reply.substr(reply.size() - 4), (std::string{127, 0, 0, 9}));
      }
    }
  }
  // Only four rows leave a name, in lower case and in the order sent. The malformed ones have none
  // to read, and the status query and the stray reply are not recorded though their question is
  // readable. The list is expected twice, for UDP and then TCP.
  const std::vector<std::string> readable = {"known.test", "known.test", "known.test",
                                             "secret-13800138000.test"};
  std::vector<std::string> both = readable;
  both.insert(both.end(), readable.begin(), readable.end());
  EXPECT_EQ(resolver.NamesAsked(), both);
}

// --- The other host

bool HasHeader(const HostRequest& request, const std::string& name, const std::string& value) {
  return std::any_of(request.headers.begin(), request.headers.end(), [&](const auto& header) {
    return header.first == name && header.second == value;
  });
}

// The client is built before SetUp starts the host, which works because httplib connects only when
// the first request is sent.
class CountingHostTest : public ::testing::Test {
 protected:
  void SetUp() override { host.Start("127.0.0.2", 8472); }
  CountingHost host;
  httplib::Client client{"http://127.0.0.2:8472"};
};

TEST_F(CountingHostTest, RecordsAGetWithItsHeaders) {
  EXPECT_EQ(host.Origin(), "http://127.0.0.2:8472");
  const auto answer = client.Get("/track/pixel.gif?who=13800138000", {{"X-Probe", "seen"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(answer->body.substr(0, 6), "GIF89a");

  const auto requests = host.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/track/pixel.gif?who=13800138000");
  EXPECT_TRUE(HasHeader(requests[0], "X-Probe", "seen"));
  EXPECT_TRUE(HasHeader(requests[0], "Host", "127.0.0.2:8472"));
  // httplib's server can add entries such as REMOTE_ADDR to a request's headers itself; the record
  // must hold only what the client sent.
  EXPECT_FALSE(HasHeader(requests[0], "REMOTE_ADDR", "127.0.0.1"))
      << "a header that never came over the wire";
}

TEST_F(CountingHostTest, RecordsTheBodyOfEachMethod) {
  struct Row {
    const char* method;
    std::string body, type, recorded;
  };
  const std::string boundary = "----veltrane-boundary";
  const auto part = [&](const std::string& name, const std::string& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
           value + "\r\n";
  };
  // Bodies are expected back byte for byte, except the multipart one: its fields come back as
  // name=value lines without the boundaries, so a value can be looked for the same way in either
  // form.
  const std::vector<Row> rows = {
      {"POST", "password=654321", "application/x-www-form-urlencoded", "password=654321"},
      {"POST", "{\"number\":\"13800138000\"}", "text/plain", "{\"number\":\"13800138000\"}"},
      {"POST",
       part("number", "13800138000") + part("password", "654321") + "--" + boundary + "--\r\n",
       "multipart/form-data; boundary=" + boundary, "number=13800138000\npassword=654321"},
      {"PUT", "password=654321", "text/plain", "password=654321"},
      {"PATCH", "password=654321", "text/plain", "password=654321"},
      {"DELETE", "password=654321", "text/plain", "password=654321"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].method) + " " + std::to_string(i));
    httplib::Request request;
    request.method = rows[i].method;
    request.path = "/collect/" + std::to_string(i);
    request.body = rows[i].body;
    request.set_header("Content-Type", rows[i].type);
    const auto answer = client.send(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
    // Exactly one more record each round, so the last one is this round's and no request is
    // recorded twice.
    ASSERT_EQ(host.Requests().size(), i + 1);
    const HostRequest recorded = host.Requests().back();
    EXPECT_EQ(recorded.method, rows[i].method);
    EXPECT_EQ(recorded.target, "/collect/" + std::to_string(i));
    EXPECT_EQ(recorded.body, rows[i].recorded);
  }
}

// A browser sends this OPTIONS request before a cross-origin PUT or one with unusual headers, and
// holds the real request back unless the answer allows it. Echoing what was asked lets the real
// one come and be recorded; the preflight is recorded as well.
TEST_F(CountingHostTest, GrantsAPreflightWhatItAsks) {
  const auto answer = client.Options("/collect", {{"Origin", "http://127.0.0.1:8471"},
                                                  {"Access-Control-Request-Method", "PUT"},
                                                  {"Access-Control-Request-Headers", "x-secret"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Methods"), "PUT");
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Headers"), "x-secret");
  ASSERT_EQ(host.Requests().size(), 1u);
  EXPECT_EQ(host.Requests()[0].method, "OPTIONS");
}

TEST_F(CountingHostTest, AnswersInTheKindAskedFor) {
  struct Row {
    const char* target;
    const char* type;
  };
  // The type follows the ending of the path alone: ".js" in the query of /b.PNG does not count,
  // capitals do not matter, and in /f.js/page the ending is not at the end. Every picture is
  // answered as a GIF, whatever its name says.
  for (const Row& row : {Row{"/a.gif", "image/gif"}, Row{"/b.PNG?x=1.js", "image/gif"},
                         Row{"/c.jpg#top", "image/gif"}, Row{"/d.js", "text/javascript"},
                         Row{"/e.css?v=2", "text/css"}, Row{"/", "text/html; charset=utf-8"},
                         Row{"/f.js/page", "text/html; charset=utf-8"}}) {
    SCOPED_TRACE(row.target);
    const auto answer = client.Get(row.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), row.type);
  }
  EXPECT_EQ(host.Requests().size(), 7u);
}

}  // namespace
}  // namespace veltrane::e2e
