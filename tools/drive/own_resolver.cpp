/*
 * Gives the process a name service of its own: a DNS server on an extra loopback address, and
 * generated files bind-mounted over the machine's resolver files. Parts does it all by the order
 * of its members: texts and answers are made and checked first, then come the address, the server
 * on it, the folder and at last the covers. Destruction runs backwards, so the machine's files are
 * back before the folder, the server and the address go. A throw midway undoes what was made so
 * far in the same way.
 */
#include "own_resolver.hpp"

#include <arpa/inet.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "loopback_address.hpp"
#include "name_server.hpp"
#include "processes.hpp"

namespace veltrane::e2e {

namespace {

constexpr const char* kResolvConf = "/etc/resolv.conf";
constexpr const char* kHosts = "/etc/hosts";
constexpr const char* kNsswitchConf = "/etc/nsswitch.conf";
// Where the C library asks a name service cache daemon before anything else.
constexpr const char* kNscdSocket = "/var/run/nscd/socket";

std::string Lower(std::string text) {
  // Through unsigned char, as tolower is undefined for the negative values that a plain char can
  // have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A name as it stands in a hosts line and in a query: no spaces, no comment, no control bytes.
std::string CheckedName(const std::string& name) {
  // The first test takes in tabs and line ends as well as the space: a line end in a name would
  // start a hosts line of its own.
  const bool plain = !name.empty() && std::none_of(name.begin(), name.end(), [](unsigned char c) {
    return c <= ' ' || c == 0x7f || c == '#';
  });
  if (!plain) throw std::invalid_argument("not a host name: \"" + name + "\"");
  return name;
}

bool IsAddress(int family, const std::string& address) {
  // Sized for IPv6, so that an address of either family fits.
  unsigned char parsed[sizeof(in6_addr)];
  return inet_pton(family, address.c_str(), parsed) == 1;
}

std::string HostsText(const std::map<std::string, std::string>& hosts) {
  std::string text = "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n";
  for (const auto& [name, address] : hosts) {
    if (!IsAddress(AF_INET, address) && !IsAddress(AF_INET6, address)) {
      throw std::invalid_argument("not an address for " + name + ": \"" + address + "\"");
    }
    text += address + "\t" + CheckedName(name) + "\n";
  }
  return text;
}

std::map<std::string, in_addr> ServerNames(const std::map<std::string, std::string>& names) {
  std::map<std::string, in_addr> answers;
  for (const auto& [name, address] : names) {
    std::string key = Lower(CheckedName(name));
    // The server's names have no trailing dot: "A.Test." becomes "a.test". A lone "." is left as
    // it is, since nothing would remain of it.
    if (key.size() > 1 && key.back() == '.') key.pop_back();
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
      throw std::invalid_argument("not an IPv4 address for " + name + ": \"" + address + "\"");
    }
    // Names that differ only in case share one key, and the later one in the map's order wins:
    // "a.test" over "A.test", as capitals sort first.
    answers[key] = parsed;
  }
  return answers;
}

// The system's file with its hosts line, or a hosts line added if it has none.
std::string NsswitchText(const std::string& system) {
  std::istringstream lines(system);
  std::string text, line;
  bool replaced = false;
  while (std::getline(lines, line)) {
    const auto start = line.find_first_not_of(" \t");
    const auto colon = line.find(':');
    // The text from the first non-blank to the colon must be exactly "hosts": "  hosts: files
    // mdns4 dns" is replaced, while "#hosts: files" stays, as its text is "#hosts".
    const bool hosts_line = start != std::string::npos && colon != std::string::npos &&
                            line.compare(start, colon - start, "hosts") == 0;
    text += hosts_line ? "hosts: files dns" : line;
    text += '\n';
    replaced = replaced || hosts_line;
  }
  if (!replaced) text += "hosts: files dns\n";
  return text;
}

// The file that a mount over `path` covers: a link is followed, as mount(2) follows it.
std::string CoveredFile(const std::string& path) {
  struct stat link {};
  // lstat looks at the link itself, so a link that leads nowhere passes here and gets the clearer
  // message below.
  if (lstat(path.c_str(), &link) != 0) {
    throw std::runtime_error(path + " does not exist (" + std::strerror(errno) +
                             "); the test's own resolver covers it and makes nothing on the "
                             "machine's disk");
  }
  std::error_code error;
  // canonical fails unless the target exists; what it returns has no links left in it.
  const auto target = std::filesystem::canonical(path, error);
  if (error) {
    throw std::runtime_error(path + " is a link to " +
                             std::filesystem::read_symlink(path, error).string() +
                             ", which does not exist; the test's own resolver makes nothing on "
                             "the machine's disk");
  }
  return target;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = RunPath("resolver-XXXXXX");
    // mkdtemp writes the folder's real name over the X's, in the string's own memory.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make " + pattern + ": " + std::strerror(errno));
    }
    m_path = pattern;
  }
  ~TemporaryFolder() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// A file of ours over one of the machine's, in this mount namespace only, while this lives.
class FileCover {
 public:
  FileCover(const std::string& covered, const std::string& ours, const std::string& text)
      : m_covered(covered) {
    std::ofstream file(ours);
    file << text;
    // Closed before the check, so that a failure to flush the text shows in the stream's state
    // too.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + ours);
    // Readable by every user, whatever the umask made of it.
    chmod(ours.c_str(), 0644);
    // If this fails the object was never built, so its destructor does not unmount something that
    // is not there.
    if (mount(ours.c_str(), m_covered.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      throw std::runtime_error("cannot cover " + m_covered + " with " + ours + ": " +
                               std::strerror(errno));
    }
  }
  // MNT_DETACH takes the cover off the path at once, even while a program still has the file open.
  ~FileCover() { umount2(m_covered.c_str(), MNT_DETACH); }
  FileCover(const FileCover&) = delete;
  FileCover& operator=(const FileCover&) = delete;

 private:
  std::string m_covered;
};

}  // namespace

struct OwnResolver::Parts {
  Parts(const std::map<std::string, std::string>& hosts,
        const std::map<std::string, std::string>& names)
      : texts{{CoveredFile(kResolvConf),
               std::string("# The test's own name server, and no other.\nnameserver ") +
                   kServerAddress + "\noptions timeout:1 attempts:1\n"},
              {CoveredFile(kHosts), HostsText(hosts)},
              {CoveredFile(kNsswitchConf), NsswitchText(ReadFile(kNsswitchConf))}},
        answers(ServerNames(names)),
        address(kServerAddress, "lo:1"),
        server(kServerAddress, answers) {
    struct stat nscd {};
    // Only a real socket is covered. An empty plain file over it refuses connections, so the C
    // library turns to the files and the DNS server instead of the daemon's cache.
    if (stat(kNscdSocket, &nscd) == 0 && S_ISSOCK(nscd.st_mode)) {
      texts.emplace_back(CoveredFile(kNscdSocket), "");
    }
    for (const auto& [covered, text] : texts) {
      // Named after the file that a link leads to: where resolv.conf links to stub-resolv.conf,
      // ours is called stub-resolv.conf.
      const std::string ours =
          folder.path() + "/" + std::filesystem::path(covered).filename().string();
      covers.push_back(std::make_unique<FileCover>(covered, ours, text));
    }
  }

  // Each covered file with what goes over it; read, checked and made before anything changes.
  std::vector<std::pair<std::string, std::string>> texts;
  // Stands before the server, whose initialiser reads it.
  std::map<std::string, in_addr> answers;
  // Stands before the server, which can bind only to an address that an interface has.
  LoopbackAddress address;
  NameServer server;
  // Stands before the covers, so that it outlives the mounts of the files in it.
  TemporaryFolder folder;
  std::vector<std::unique_ptr<FileCover>> covers;
};

OwnResolver::OwnResolver(std::map<std::string, std::string> hosts,
                         std::map<std::string, std::string> names)
    : m_parts(std::make_unique<Parts>(hosts, names)) {}

OwnResolver::~OwnResolver() = default;

std::vector<std::string> OwnResolver::NamesAsked() const { return m_parts->server.NamesAsked(); }

}  // namespace veltrane::e2e
