// How the window finds its web processes in /proc and reads what memory they have made for
// themselves; the processes are a made-up tree in a folder of the test's own.

#include "status/memory/process_memory.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace veltrane {
namespace {

// A row whose parent is nullopt is a line the parser must refuse; its process name is then never
// compared.
struct StatCase {
  const char* name;
  std::string stat;
  std::optional<pid_t> parent;
  std::string process;
};

// GoogleTest picks this up by its argument type, so a failing row is reported by its name instead
// of a dump of its bytes.
void PrintTo(const StatCase& row, std::ostream* out) { *out << row.name; }

class StatTable : public ::testing::TestWithParam<StatCase> {};

// Whether there is a result at all is asserted first, so neither optional is read while empty; a
// refused line ends the test there.
TEST_P(StatTable, ReadsTheParentAndTheName) {
  const StatCase& row = GetParam();
  const auto stat = ParseProcessStat(row.stat);
  ASSERT_EQ(stat.has_value(), row.parent.has_value());
  if (!stat) return;
  EXPECT_EQ(stat->parent, *row.parent);
  EXPECT_EQ(stat->name, row.process);
}

// The name must run to the last closing bracket, since a process may have brackets in its own. In
// "9 (a) S 1 (b)) R 40 9 9" the first one would give the name "a" and parent 1, where the right
// answer is "a) S 1 (b)" and 40.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatTable,
    ::testing::Values(
        StatCase{"Plain", "812 (WebKitWebProces) S 799 812 812 0 -1\n", 799, "WebKitWebProces"},
        StatCase{"NameWithSpacesAndBrackets", "9 (a) S 1 (b)) R 40 9 9\n", 40, "a) S 1 (b)"},
        StatCase{"EmptyName", "9 () S 3 9\n", 3, ""},
        StatCase{"CutInTheName", "9 (bwr", std::nullopt, ""},
        StatCase{"CutBeforeTheParent", "9 (bwrap) S ", std::nullopt, ""},
        StatCase{"Empty", "", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatmCase {
  const char* name;
  std::string statm;
  std::optional<unsigned long> pages;
};

void PrintTo(const StatmCase& row, std::ostream* out) { *out << row.name; }

class StatmTable : public ::testing::TestWithParam<StatmCase> {};

// nullopt and 0 are different answers here: 0 is a process with no pages of its own, nullopt a
// line that can't be read.
TEST_P(StatmTable, CountsResidentPagesNotBackedByFiles) {
  EXPECT_EQ(ParseOwnResidentPages(GetParam().statm), GetParam().pages);
}

// The answer is the second field less the third: 300000 - 40000 = 260000. With 4 and 5 an unsigned
// subtraction would wrap to a huge count, so that row expects nullopt.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatmTable,
    ::testing::Values(StatmCase{"Plain", "1000000 300000 40000 5 0 250000 0\n", 260000},
                      StatmCase{"AllFileBacked", "10 4 4 1 0 2 0\n", 0},
                      StatmCase{"MoreSharedThanResident", "10 4 5 1 0 2 0\n", std::nullopt},
                      StatmCase{"Cut", "10 4", std::nullopt},
                      StatmCase{"NotNumbers", "a b c d e f g", std::nullopt},
                      StatmCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the kernel keeps lists of children, the walk goes down them; where it does not, it
// climbs from every process to its parents.
class ProcessTree : public ::testing::TestWithParam<bool> {
 protected:
  ProcessTree() {
    std::string pattern = std::string(g_get_tmp_dir()) + "/veltrane-proc-XXXXXX";
    // g_mkdtemp writes the chosen name over the X's in place, so it needs a writable string of its
    // own.
    m_root = g_mkdtemp(pattern.data());
  }
  ~ProcessTree() override { std::filesystem::remove_all(m_root); }

  // The parent needs no Add of its own: 50 and 1 are only named as parents, and get no stat file.
  // An empty statm leaves that file out.
  void Add(pid_t pid, const std::string& name, pid_t parent, const std::string& statm = "") {
    const auto folder = std::filesystem::path(m_root) / std::to_string(pid);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "stat") << pid << " (" << name << ") S " << parent << " 1 1 0 -1\n";
    if (!statm.empty()) std::ofstream(folder / "statm") << statm;
    std::filesystem::create_directories(folder / "task" / std::to_string(pid));
    // Without lists the task folder is still there but holds no children file, which leaves only
    // the parent in stat to go by.
    if (!GetParam()) return;
    // A child started by the parent's second thread is in that thread's list.
    const auto thread = std::filesystem::path(m_root) / std::to_string(parent) / "task" /
                        std::to_string(parent + (pid % 2));
    std::filesystem::create_directories(thread);
    // Appended, because siblings share a list: 104 and 400 both end up in 100/task/100/children,
    // while the odd 101 goes to 100/task/101/children.
    std::ofstream(thread / "children", std::ios::app) << pid << ' ';
    // Makes an empty list for a process with no children. It appends so as not to truncate: 300 is
    // added before its parent 301, and 301's list already names it by then.
    std::ofstream(folder / "task" / std::to_string(pid) / "children", std::ios::app);
  }

  // Sorted, so that the tests don't depend on the order in which the walk meets the processes.
  std::vector<pid_t> Found(pid_t program) {
    auto found = WebProcessesOf(program, m_root);
    std::sort(found.begin(), found.end());
    return found;
  }

  std::string m_root;
};

// 103 sits two bwrap levels below the program and 104 directly below it; both count. The loop of
// 300 and 301 must not keep the climb from ending.
TEST_P(ProcessTree, FindsTheProgramsWebProcessesBelowItsSandboxAndNoOthers) {
  Add(100, "veltrane-phone", 50);
  Add(101, "bwrap", 100);
  Add(102, "bwrap", 101);
  Add(103, "WebKitWebProces", 102);  // in its sandbox
  Add(104, "WebKitWebProces", 100);  // without one
  Add(105, "WebKitNetworkPr", 102);  // the program's, but not a web process
  Add(200, "WebKitWebProces", 1);    // another program's
  Add(300, "WebKitWebProces", 301);  // parents that loop
  Add(301, "bwrap", 300);
  // Linux keeps 15 bytes of a process name, so the real one reads "WebKitWebProces"; this one has
  // 16.
  Add(400, "WebKitWebProcess", 100);  // not a name the kernel gives
  std::filesystem::create_directories(std::filesystem::path(m_root) / "500");  // gone mid-walk
  if (GetParam()) {  // listed, and gone since
    std::ofstream(std::filesystem::path(m_root) / "100/task/100/children", std::ios::app) << "600 ";
  }
  // Entries of /proc that aren't process numbers, which the walk has to pass over.
  std::filesystem::create_directories(std::filesystem::path(m_root) / "self");
  std::ofstream(std::filesystem::path(m_root) / "meminfo") << "MemTotal: 1 kB\n";
  EXPECT_EQ(Found(100), (std::vector<pid_t>{103, 104}));
  EXPECT_EQ(Found(999), std::vector<pid_t>{});
}

// With pages of 4096 bytes, 300 MB is 76800 pages; 76900 resident less 100 shared gives exactly
// that. The first field is four times as large, so reading it by mistake would give 1200.
TEST_P(ProcessTree, ReadsMegabytesAndNothingOfAProcessThatHasGone) {
  const unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  const unsigned long pages_in_300_mb = 300 * 1024 * 1024 / page;
  Add(103, "WebKitWebProces", 1,
      std::to_string(4 * pages_in_300_mb) + " " + std::to_string(pages_in_300_mb + 100) +
          " 100 1 0 1 0\n");
  EXPECT_EQ(OwnResidentMegabytes(103, m_root), std::optional<unsigned long>(300));
  EXPECT_EQ(OwnResidentMegabytes(104, m_root), std::nullopt);
  EXPECT_EQ(WebProcessesOf(100, m_root + "/none"), std::vector<pid_t>{});
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProcessTree, ::testing::Bool(), [](const auto& info) {
  return info.param ? "WithListsOfChildren" : "WithParentsOnly";
});

}  // namespace
}  // namespace veltrane
