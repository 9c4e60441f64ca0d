// varncfg's file on a real terminal: -C DIR with --edit, and writes that fail, each named on
// stderr with the system's reason while the screen keeps the fatal error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
// Every slot another key than the defaults, tolerance 15.
const std::string kOwnFile("\xC6\xBB\xC4\x8F\x9E\xB5\xD2\xD3\xC7\xCF\x80\x80\x0F\x0D\x0A", 15);

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Scratch {
  fs::path path;
  Scratch() {
    char pattern[] = "/tmp/varn-files-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
  }
  // The tests close directories to their owner too: opened again to be removed.
  ~Scratch() {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
};

// Past the title, both questions answered no, the tolerance entered.
void AnswerEverything(PtySession& session, const std::string& tolerance) {
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  session.Send("  nn" + tolerance + "\r");
}

// At the closing screen, the last key: the run ends with status 0.
void FinishRun(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("always check your six!")) << session.View().Text();
  session.Send(" ");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << session.Output();
}

TEST(VarncfgFiles, EditInAnotherDirectoryWritesTheSameBytesThere) {
  Scratch here;
  fs::create_directory(here.path / "tsr");
  std::ofstream(here.path / "tsr" / "VARN_FAL.CFG", std::ios::binary) << kOwnFile;
  PtyOptions options;
  options.directory = here.path;
  options.arguments = {"--edit", "-C", "tsr"};
  PtySession session(VARNCFG_PATH, options);
  AnswerEverything(session, "15");
  FinishRun(session);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ReadWhole(here.path / "tsr" / "VARN_FAL.CFG"), kOwnFile);
  EXPECT_FALSE(fs::exists(here.path / "VARN_FAL.CFG")) << "nothing in the current directory";
  EXPECT_EQ(std::distance(fs::directory_iterator(here.path / "tsr"), {}), 1);
  // Once the terminal is back, where the file went.
  const std::string written =
      "varncfg: wrote '" + (here.path / "tsr" / "VARN_FAL.CFG").string() + "'\r\n";
  session.Pump(100);
  const std::string& out = session.Output();
  ASSERT_NE(out.find(written), std::string::npos) << out;
  EXPECT_GT(out.find(written), out.rfind("\x1b[?1049l"));
  EXPECT_EQ(out.find(written), out.rfind(written)) << "once";
}

// Runs to the fatal error of a failed write, and on to the end.
void ExpectWriteFailure(PtySession& session, const std::string& screenMessage,
                        const std::string& stderrLine) {
  ASSERT_TRUE(session.WaitForText(screenMessage + " in module VARNCFG")) << session.View().Text();
  ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
  session.Send(" ");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  // After the terminal is restored, on the shell's screen.
  session.Pump(100);
  EXPECT_NE(session.Output().find(stderrLine + "\r\n"), std::string::npos) << session.Output();
  EXPECT_TRUE(session.WaitForText("varncfg: cannot write")) << session.View().Text();
}

// The directory goes away during the run: only the write at the end can find out.
TEST(VarncfgFiles, AWriteThatFailsAtTheEndIsNamedWithTheReason) {
  Scratch here;
  const fs::path gone = here.path / "gone";
  fs::create_directory(gone);
  PtyOptions options;
  options.directory = here.path;
  options.arguments = {"-C", gone.string()};
  PtySession session(VARNCFG_PATH, options);
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  fs::remove(gone);
  session.Send("  nn3\r");
  ExpectWriteFailure(
      session, "Path not found",
      "varncfg: cannot write '" + gone.string() + "/VARN_FAL.CFG': No such file or directory");
}

// The failure names the directory as -C gave it, quoted: a name that would set the
// terminal's title and split the line reaches the shell's screen as one plain line.
TEST(VarncfgFiles, AFailedWriteQuotesTheDirectoryItNames) {
  Scratch here;
  fs::create_directory(here.path / "x\x1b]0;T\a\n");
  PtyOptions options;
  options.directory = here.path;
  options.arguments = {"-C", "x\x1b]0;T\a\n"};
  options.fileSizeLimit = 0;  // every write fails: "File too large"
  PtySession session(VARNCFG_PATH, options);
  AnswerEverything(session, "3");
  ExpectWriteFailure(
      session, "Disk full",
      "varncfg: cannot write 'x'$'\\033'']0;T'$'\\a\\n''/VARN_FAL.CFG': File too large");
}

// Whether `user` may run the program at all (the build tree may sit where only root reaches).
bool UserCanRun(uid_t user) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(1);
    ::_exit(::access(VARNCFG_PATH, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Permissions mean nothing to root: as root the runs are made as an unprivileged user, and
// what the test makes for "the user" is given to that user.
struct TestUser {
  std::optional<uid_t> uid;  // none: ourselves, not root
  std::string skip;          // why the test cannot run
  TestUser() {
    if (::geteuid() != 0) return;
    if (!UserCanRun(kNobody)) skip = "an unprivileged user cannot reach the build";
    uid = kNobody;
  }
  void Own(const fs::path& path) const {
    if (uid && ::lchown(path.c_str(), *uid, *uid) != 0) throw std::runtime_error("chown");
  }
};

// Where the file cannot go, the run is refused before anything is drawn, in one line naming
// the place and the reason; nothing is left behind.
TEST(VarncfgFiles, APlaceThatTakesNoFileIsRefusedBeforeTheScreen) {
  const TestUser user;
  if (!user.skip.empty()) GTEST_SKIP() << user.skip;
  Scratch here;
  user.Own(here.path);
  const fs::path closed = here.path / "closed";  // no write permission for the user
  fs::create_directory(closed);
  user.Own(closed);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  const fs::path readOnly = here.path / "read-only";  // a file the user may not write
  fs::create_directory(readOnly);
  user.Own(readOnly);
  std::ofstream(readOnly / "VARN_FAL.CFG", std::ios::binary) << kOwnFile;
  user.Own(readOnly / "VARN_FAL.CFG");
  ASSERT_EQ(::chmod((readOnly / "VARN_FAL.CFG").c_str(), 0444), 0);
  const fs::path rootsFile = here.path / "roots";  // left to root by a run with sudo
  fs::create_directory(rootsFile);
  user.Own(rootsFile);
  std::ofstream(rootsFile / "VARN_FAL.CFG", std::ios::binary) << kOwnFile;
  std::ofstream(here.path / "plain") << "a file";
  user.Own(here.path / "plain");

  struct Case {
    const char* name;
    std::string directory;  // working directory
    std::vector<std::string> arguments;
    std::string line;  // on stderr
    int status;
    bool needsRoot = false;
  } cases[] = {
      {"a directory without write permission",
       here.path,
       {"-C", "closed"},
       "varncfg: cannot write '" + (closed / "VARN_FAL.CFG").string() + "': Permission denied",
       1},
      {"the current directory so",
       closed,
       {},
       "varncfg: cannot write '" + (closed / "VARN_FAL.CFG").string() + "': Permission denied",
       1},
      {"a read-only file",
       here.path,
       {"--directory=read-only"},
       "varncfg: cannot write '" + (readOnly / "VARN_FAL.CFG").string() + "': Permission denied",
       1},
      {"a file of root's",
       rootsFile,
       {},
       "varncfg: cannot write '" + (rootsFile / "VARN_FAL.CFG").string() + "': Permission denied",
       1,
       true},
      {"-C to a file", here.path, {"-C", "plain"}, "plain", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !user.uid) {
      std::printf("skipped %s: only root can leave a file to root\n", c.name);
      continue;
    }
    PtyOptions options;
    options.directory = c.directory;
    options.arguments = c.arguments;
    options.user = user.uid;
    PtySession session(VARNCFG_PATH, options);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << session.Output();
    EXPECT_EQ(WEXITSTATUS(*status), c.status);
    const std::string& out = session.Output();
    EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "the full screen was entered";
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(closed), {}), 0);
  EXPECT_EQ(ReadWhole(readOnly / "VARN_FAL.CFG"), kOwnFile);
  EXPECT_EQ(ReadWhole(rootsFile / "VARN_FAL.CFG"), kOwnFile);
  EXPECT_EQ(std::distance(fs::directory_iterator(readOnly), {}), 1) << "no temporary file";
  EXPECT_EQ(std::distance(fs::directory_iterator(rootsFile), {}), 1) << "no temporary file";
}

// A directory that takes no new file, with a VARN_FAL.CFG the user may write: the run goes
// ahead and writes the file in place, and says so.
TEST(VarncfgFiles, AWritableFileInAClosedDirectoryIsWrittenInPlace) {
  const TestUser user;
  if (!user.skip.empty()) GTEST_SKIP() << user.skip;
  Scratch here;
  user.Own(here.path);
  const fs::path closed = here.path / "closed";
  fs::create_directory(closed);
  user.Own(closed);
  const fs::path file = closed / "VARN_FAL.CFG";
  std::ofstream(file, std::ios::binary) << kOwnFile << "and a longer tail";
  user.Own(file);
  ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
  PtyOptions options;
  options.directory = closed;
  options.user = user.uid;
  PtySession session(VARNCFG_PATH, options);
  AnswerEverything(session, "3");
  FinishRun(session);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ReadWhole(file),
            std::string("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\r\n"));
  EXPECT_EQ(std::distance(fs::directory_iterator(closed), {}), 1);
  session.Pump(100);
  EXPECT_NE(session.Output().find("varncfg: wrote '" + file.string() +
                                  "' in place (its directory takes no new file)\r\n"),
            std::string::npos)
      << session.Output();
}

// A directory that may be written and searched but not listed takes the file, as -C DIR and
// as the current directory. Root lists any directory: the check is for an ordinary user.
TEST(VarncfgFiles, ADirectoryThatCannotBeListedTakesTheFile) {
  const std::string defaults("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15);
  for (const bool viaOption : {true, false}) {
    SCOPED_TRACE(viaOption ? "-C tsr" : "the current directory");
    Scratch here;
    const fs::path target = viaOption ? here.path / "tsr" : here.path;
    if (viaOption) fs::create_directory(target);
    PtyOptions options;
    options.directory = here.path;
    if (viaOption) options.arguments = {"-C", "tsr"};
    if (::geteuid() == 0) {
      if (!UserCanRun(kNobody)) GTEST_SKIP() << "an unprivileged user cannot reach the build";
      ASSERT_EQ(::chown(here.path.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
      options.user = kNobody;
    }
    ASSERT_EQ(::chmod(target.c_str(), 0300), 0);
    {
      PtySession session(VARNCFG_PATH, options);
      AnswerEverything(session, "3");
      FinishRun(session);
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
    EXPECT_EQ(ReadWhole(target / "VARN_FAL.CFG"), defaults);
    EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 1) << "no temporary file";
  }
}

}  // namespace
}  // namespace pty_test
