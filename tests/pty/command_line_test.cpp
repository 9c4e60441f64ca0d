// The command line of the built programs: --help, --version, varncfg's options, and a
// one-line refusal of the rest; what a run loads, and a window module that is not there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/pty/pty_session.hpp"

namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Where the program's standard output goes.
enum class Output { kPipe, kFullDisk, kClosedPipe, kClosedPipeIgnored };

struct RunOptions {
  std::vector<std::string> environment;  // "NAME=value" set, "NAME" removed
  Output output = Output::kPipe;
};

// Runs the program in `directory` (empty: here), with standard input from /dev/null. A program
// still running after 20 s ends by SIGALRM, so a hang fails the test instead of the run.
Ran RunCommand(const char* program, std::vector<const char*> args,
               const std::string& directory = {}, const RunOptions& run = {}) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    if (!::freopen("/dev/null", "r", stdin)) ::_exit(126);
    for (const std::string& entry : run.environment) {
      const size_t equals = entry.find('=');
      if (equals == std::string::npos)
        ::unsetenv(entry.c_str());
      else
        ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    if (run.output == Output::kFullDisk) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0) ::_exit(126);
      ::dup2(full, out[1]);
    } else if (run.output == Output::kClosedPipe || run.output == Output::kClosedPipeIgnored) {
      ::signal(SIGPIPE, run.output == Output::kClosedPipe ? SIG_DFL : SIG_IGN);
      int closed[2];
      if (::pipe(closed) != 0) ::_exit(126);
      ::close(closed[0]);
      ::dup2(closed[1], out[1]);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::alarm(20);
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
  here.Put("crx", kDefaultFile.substr(0, 14) + "x");
  ASSERT_EQ(::mkfifo((here.path() / "fifo").c_str(), 0600), 0);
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
      {{"--show", "missing"}, 1, "cannot read 'missing': No such file or directory"},
      {{"--show", "."}, 1, "cannot read '.': Is a directory"},
      {{"--show", "/dev/null"}, 1, "cannot read '/dev/null': not a regular file"},
      {{"--show", "short"}, 1, "'short' is not a configuration file: 3 bytes long, not 15"},
      {{"--edit", "short"}, 1, "'short' is not a configuration file: 3 bytes long, not 15"},
      {{"--show"}, 1, "'VARN_FAL.CFG' is not a configuration file: longer than 15 bytes"},
      {{"--edit", "-C", "empty"}, 1, "cannot read 'empty/VARN_FAL.CFG': No such file or directory"},
      {{"--show", "crx"}, 1, "'crx' is not a configuration file: no CR LF at the end"},
      {{"--edit", "crx"}, 1, "'crx' is not a configuration file: no CR LF at the end"},
      // Opened without waiting for a writer.
      {{"--show", "fifo"}, 1, "cannot read 'fifo': not a regular file"},
      // The last of an option given twice counts.
      {{"-C", "missing", "-C", "good", "--edit"},
       2,
       "standard input and output must be a terminal"},
      {{"--scale=3", "--scale", "17"},
       2,
       "'--scale' takes a whole number from 1 to 16, not '17' (see 'varncfg --help')"},
      // A FILE named beside -C is read from here, not from DIR.
      {{"--edit", "-C", "empty", "good/VARN_FAL.CFG"},
       2,
       "standard input and output must be a terminal"},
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

// No byte of a name a terminal acts on reaches stderr, and the message stays one line.
bool OneSafeLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) return false;
    if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;  // C1
  }
  return true;
}

// Every message that shows a name given on the command line or in the environment, with a
// name that would set the terminal's title, send a CSI and split the line.
TEST(CommandLine, NamesInMessagesAreQuoted) {
  const std::string hostile = "x\x1b]0;T\a\x9b\n";
  const std::string quoted = "'x'$'\\033'']0;T'$'\\a\\233\\n'";
  Scratch here;
  here.Put(hostile + "/VARN_FAL.CFG", "abc");
  const std::string unknown = "--" + hostile;
  const std::string shortOption = "-\x1b";
  const std::string missing = "m\x1b";
  const std::string display = "DISPLAY=" + hostile;
  const std::string driver = "SDL_VIDEODRIVER=" + hostile;
  const std::string wayland = "WAYLAND_DISPLAY=" + hostile;
  const std::string runtime = "XDG_RUNTIME_DIR=" + here.path().string();
  struct Row {
    const char* program;
    std::vector<const char*> args;
    std::vector<std::string> environment;
    int status;
    std::string err;  // the line's start, after "<program>: "
  } rows[] = {
      {VARNCFG_PATH, {unknown.c_str()}, {}, 2, "unknown option '--" + quoted.substr(1)},
      {JOYGAUGE_PATH, {shortOption.c_str()}, {}, 2, "unknown option '-'$'\\033' (see"},
      {VARNCFG_PATH, {hostile.c_str()}, {}, 2, "unexpected argument " + quoted + " (see"},
      {JOYGAUGE_PATH, {hostile.c_str()}, {}, 2, "unexpected argument " + quoted + " (see"},
      {VARNCFG_PATH,
       {"--scale", hostile.c_str()},
       {},
       2,
       "'--scale' takes a whole number from 1 to 16, not " + quoted + " (see"},
      {VARNCFG_PATH,
       {"-C", missing.c_str()},
       {},
       2,
       "cannot use directory 'm'$'\\033': No such file or directory\n"},
      {VARNCFG_PATH,
       {"--show", missing.c_str()},
       {},
       1,
       "cannot read 'm'$'\\033': No such file or directory\n"},
      {VARNCFG_PATH,
       {"--show", "-C", hostile.c_str()},
       {},
       1,
       quoted + "'/VARN_FAL.CFG' is not a configuration file: 3 bytes long, not 15\n"},
      {VARNCFG_PATH,
       {"--window"},
       {display, "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
       1,
       "cannot open a window (driver 'x11', DISPLAY " + quoted + "): "},
      {VARNCFG_PATH,
       {"--window"},
       {"DISPLAY", "SDL_VIDEODRIVER", wayland, runtime},
       1,
       "cannot open a window (driver 'wayland', WAYLAND_DISPLAY " + quoted + "): "},
      // SDL's own words name the driver too.
      {JOYGAUGE_PATH, {"--window"}, {driver}, 1, "cannot open a window (driver " + quoted + "): "},
  };
  for (const Row& row : rows) {
    const std::string name = fs::path(row.program).filename();
    SCOPED_TRACE(name + " " + row.err);
    const Ran ran = RunCommand(row.program, row.args, here.path(), {row.environment});
    EXPECT_EQ(ran.status, row.status);
    EXPECT_EQ(ran.err.rfind(name + ": " + row.err, 0), 0u) << ran.err;
    EXPECT_TRUE(OneSafeLine(ran.err)) << ran.err;
  }
}

// Each option that prints: into a full disk it fails with one line; into a closed pipe it
// ends by SIGPIPE without a word, or where SIGPIPE is ignored, fails as into a full disk.
TEST(CommandLine, OutputThatCannotBeWrittenIsAnError) {
  Scratch here;
  here.Put("VARN_FAL.CFG", kDefaultFile);
  const std::pair<const char*, std::vector<const char*>> runs[] = {
      {VARNCFG_PATH, {"--help"}},  {VARNCFG_PATH, {"--version"}},
      {VARNCFG_PATH, {"--show"}},  {VARNCFG_PATH, {"--show", "--raw"}},
      {JOYGAUGE_PATH, {"--help"}}, {JOYGAUGE_PATH, {"--version"}},
      {JOYGAUGE_PATH, {"--list"}},
  };
  for (const auto& [program, args] : runs) {
    const std::string name = fs::path(program).filename();
    SCOPED_TRACE(name + " " + args.back());
    const Ran full = RunCommand(program, args, here.path(), {{}, Output::kFullDisk});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, name + ": write error: No space left on device\n");
    const Ran closed = RunCommand(program, args, here.path(), {{}, Output::kClosedPipe});
    EXPECT_EQ(closed.status, 128 + SIGPIPE);
    EXPECT_EQ(closed.err, "");
    const Ran ignored = RunCommand(program, args, here.path(), {{}, Output::kClosedPipeIgnored});
    EXPECT_EQ(ignored.status, 1);
    EXPECT_EQ(ignored.err, name + ": write error: Broken pipe\n");
  }
}

// What prints on stdout fits an 80-column terminal: both programs' help and a listing with
// the widest notes (the null key, Scroll Lock) and the bytes.
TEST(CommandLine, HelpAndListingLinesFitIn80Columns) {
  Scratch here;
  here.Put("VARN_FAL.CFG", kDefaultFile);
  const std::pair<const char*, std::vector<const char*>> runs[] = {
      {VARNCFG_PATH, {"--help"}}, {JOYGAUGE_PATH, {"--help"}}, {VARNCFG_PATH, {"--show", "--raw"}}};
  for (const auto& [program, args] : runs) {
    const Ran ran = RunCommand(program, args, here.path());
    ASSERT_EQ(ran.status, 0);
    size_t columns = 0;  // every character here takes one column: count all but continuations
    for (size_t i = 0; i < ran.out.size(); ++i) {
      if (ran.out[i] == '\n') {
        const size_t start = ran.out.rfind('\n', i - 1) + 1;
        EXPECT_LE(columns, 80u) << ran.out.substr(start, i - start);
        columns = 0;
      } else if ((static_cast<unsigned char>(ran.out[i]) & 0xC0) != 0x80) {
        ++columns;
      }
    }
  }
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

// Every object a process has mapped, as the kernel lists them.
std::string Maps(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// SDL2 brings dozens of libraries with it: only the window and joygauge's sticks take them.
TEST(WindowModule, TerminalRunsAndQuickOptionsLoadNeitherTheWindowNorSdl) {
  Scratch here;
  here.Put("VARN_FAL.CFG", kDefaultFile);
  // The dynamic linker's own account of every object it loads, to the end of the run.
  for (const char* option : {"--help", "--version", "--show"}) {
    SCOPED_TRACE(option);
    const Ran ran =
        RunCommand("/usr/bin/env", {"LD_DEBUG=files", VARNCFG_PATH, option}, here.path());
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.err.find("file=libc.so"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("libSDL2"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("window.so"), std::string::npos) << ran.err;
  }
  pty_test::PtySession varncfg(VARNCFG_PATH);
  ASSERT_TRUE(varncfg.WaitForText("Press Any Key To Continue")) << varncfg.View().Text();
  const std::string maps = Maps(varncfg.Pid());
  EXPECT_NE(maps.find("/libc.so"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("window.so"), std::string::npos) << maps;

  pty_test::PtySession joygauge(JOYGAUGE_PATH);
  ASSERT_TRUE(joygauge.WaitForText("Joystick  Tester")) << joygauge.View().Text();
  EXPECT_NE(Maps(joygauge.Pid()).find("libSDL2"), std::string::npos);
}

// The program alone in a tree of its own, its window module missing or not a library: asked
// for the window it says so in one line with the status of a window that cannot open, and
// the terminal works as ever.
TEST(WindowModule, AMissingOrBrokenModuleIsOneLineAndTheTerminalStillRuns) {
  Scratch tree;
  const fs::path program = tree.path() / "bin" / "varncfg";
  fs::create_directories(program.parent_path());
  fs::copy_file(VARNCFG_PATH, program);
  const fs::path module = (program.parent_path() /
                           fs::relative(WINDOW_MODULE_PATH, fs::path(VARNCFG_PATH).parent_path()))
                              .lexically_normal();
  const struct {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    const char* why;
  } cases[] = {
      {"missing", std::nullopt, "cannot open shared object file: No such file or directory"},
      {"not a library", std::string(512, 'x'), "invalid ELF header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes) tree.Put(fs::relative(module, tree.path()).string(), *c.bytes);
    for (const char* display : {":0", ""}) {  // refused before any display is looked for
      const Ran ran = RunCommand("/usr/bin/env", {(std::string("DISPLAY=") + display).c_str(),
                                                  program.c_str(), "--window"});
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(ran.err, "varncfg: window support is not installed: " + module.string() + ": " +
                             c.why + "\n");
    }
    pty_test::PtySession session(program.string());
    EXPECT_TRUE(session.WaitForText("Press Any Key To Continue")) << session.View().Text();
  }
  // Installed where the directory's name holds controls, the message shows it quoted.
  const fs::path odd = tree.path() / "b\x1b[2J" / "bin" / "varncfg";
  fs::create_directories(odd.parent_path());
  fs::copy_file(VARNCFG_PATH, odd);
  const Ran ran = RunCommand(odd.c_str(), {"--window"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err.rfind("varncfg: window support is not installed: '" + tree.path().string() +
                              "/b'$'\\033''[2J/",
                          0),
            0u)
      << ran.err;
  EXPECT_TRUE(OneSafeLine(ran.err)) << ran.err;
}

}  // namespace
