// The command line of the built programs: --help, --version, varncfg's options, and a
// one-line refusal of the rest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in `directory` (empty: here), with standard input from /dev/null.
Ran RunCommand(const char* program, std::vector<const char*> args,
               const std::string& directory = {}) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    if (!::freopen("/dev/null", "r", stdin)) ::_exit(126);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    args.insert(args.begin(), program);
    args.push_back(nullptr);
    ::execv(program, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Ran ran;
  for (auto [fd, text] : {std::pair{out[0], &ran.out}, std::pair{err[0], &ran.err}}) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      text->append(buffer, static_cast<size_t>(n));
    ::close(fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

TEST(CommandLine, HelpVersionAndAnythingElse) {
  for (const auto& [path, name] :
       {std::pair{VARNCFG_PATH, "varncfg"}, std::pair{JOYGAUGE_PATH, "joygauge"}}) {
    SCOPED_TRACE(name);
    const Ran help = RunCommand(path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + name, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Ran version = RunCommand(path, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(name) + " " VARN_VERSION "\n");
    for (const auto& [wrong, why] : {std::pair{"-x", "unknown option '-x'"},
                                     {"--nothing", "unknown option '--nothing'"},
                                     {"file", "unexpected argument 'file'"}}) {
      const Ran refused = RunCommand(path, {wrong});
      EXPECT_EQ(refused.status, 2) << wrong;
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, std::string(name) + ": " + why + " (see '" + name + " --help')\n");
    }
  }
}

namespace fs = std::filesystem;

const std::string kDefaultFile("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15);

std::map<std::string, std::string> FilesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), directory).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/varn-cli-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  void Put(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

// Every refusal and every bad file: its status and one line on stderr, before any screen, and
// nothing written. Without a terminal, a command line that passes ends at the terminal check.
TEST(CommandLine, VarncfgRefusesBadOptionsDirectoriesAndFiles) {
  Scratch here;
  here.Put("VARN_FAL.CFG", "the old configuration");
  here.Put("short", "abc");
  here.Put("good/VARN_FAL.CFG", kDefaultFile);
  here.Put("empty/.keep", "");
  struct Row {
    std::vector<const char*> args;
    int status;
    std::string err;
  } rows[] = {
      {{"x"}, 2, "unexpected argument 'x' (see 'varncfg --help')"},
      {{"--raw"}, 2, "--raw goes with --show (see 'varncfg --help')"},
      {{"--show", "--edit"}, 2, "--show and --edit exclude each other (see 'varncfg --help')"},
      {{"--show", "a", "b"}, 2, "unexpected argument 'b' (see 'varncfg --help')"},
      {{"-C"}, 2, "option '-C' needs DIR (see 'varncfg --help')"},
      {{"-C", "missing"}, 2, "cannot use directory 'missing': No such file or directory"},
      {{"--directory=short"}, 2, "cannot use directory 'short': Not a directory"},
      {{"--directory="}, 2, "cannot use directory '': No such file or directory"},
      {{"--show", "missing"}, 1, "cannot read missing: No such file or directory"},
      {{"--show", "."}, 1, "cannot read .: Is a directory"},
      {{"--show", "/dev/null"}, 1, "cannot read /dev/null: not a regular file"},
      {{"--show", "short"}, 1, "short: not a configuration file: 3 bytes long, not 15"},
      {{"--edit", "short"}, 1, "short: not a configuration file: 3 bytes long, not 15"},
      {{"--show"}, 1, "VARN_FAL.CFG: not a configuration file: longer than 15 bytes"},
      {{"--edit", "-C", "empty"}, 1, "cannot read empty/VARN_FAL.CFG: No such file or directory"},
      {{}, 2, "standard input and output must be a terminal"},
      {{"--edit", "-C", "good"}, 2, "standard input and output must be a terminal"},
  };
  const auto before = FilesIn(here.path());
  for (const Row& row : rows) {
    std::string joined;
    for (const char* arg : row.args) joined += std::string(arg) + " ";
    SCOPED_TRACE(joined);
    const Ran ran = RunCommand(VARNCFG_PATH, row.args, here.path());
    EXPECT_EQ(ran.status, row.status);
    EXPECT_EQ(ran.err, "varncfg: " + row.err + "\n");
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(FilesIn(here.path()), before) << "nothing is written";
  }
}

TEST(CommandLine, VarncfgShowPrintsAFileAndExitsZero) {
  Scratch here;
  here.Put("tsr/VARN_FAL.CFG", kDefaultFile);
  const Ran shown = RunCommand(VARNCFG_PATH, {"-C", "tsr", "--show"}, here.path());
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(shown.out.rfind("slot  event", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find("  12  BUTTON #4                               [S-L]         70  "
                           "Scroll Lock\n  13  hat tolerance                           3\n"),
            std::string::npos)
      << shown.out;
  const Ran raw = RunCommand(VARNCFG_PATH, {"--show", "--raw", "tsr/VARN_FAL.CFG"}, here.path());
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, shown.out + "bytes: 84 80 89 80 86 84 87 84 85 84 B1 C6 03 0D 0A\n");
}

TEST(CommandLine, JoygaugeListsTheSticksItFinds) {
  const Ran list = RunCommand(JOYGAUGE_PATH, {"--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  // A machine with sticks lists them, one line each, by role.
  if (list.out != "no joystick found\n") {
    for (size_t at = 0; at < list.out.size(); at = list.out.find('\n', at) + 1)
      EXPECT_TRUE(list.out.compare(at, 2, "A ") == 0 || list.out.compare(at, 2, "B ") == 0 ||
                  list.out.compare(at, 4, "A+B ") == 0 || list.out.compare(at, 7, "unused ") == 0)
          << list.out;
  }
  const Ran help = RunCommand(JOYGAUGE_PATH, {"--help"});
  EXPECT_NE(help.out.find("--list"), std::string::npos) << help.out;
}

}  // namespace
