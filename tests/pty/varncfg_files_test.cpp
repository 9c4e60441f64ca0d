// varncfg's file on a real terminal: -C DIR with --edit, and writes that fail, each named on
// stderr with the system's reason while the screen keeps the fatal error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  ~Scratch() { fs::remove_all(path); }
};

// Past the title, both questions answered no, the tolerance entered.
void AnswerEverything(PtySession& session, const std::string& tolerance) {
  ASSERT_TRUE(session.WaitForText("Press Any Key To Continue"));
  session.Send("  nn" + tolerance + "\r");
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
  ASSERT_TRUE(session.WaitForText("always check your six!")) << session.View().Text();
  session.Send(" ");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(ReadWhole(here.path / "tsr" / "VARN_FAL.CFG"), kOwnFile);
  EXPECT_FALSE(fs::exists(here.path / "VARN_FAL.CFG")) << "nothing in the current directory";
  EXPECT_EQ(std::distance(fs::directory_iterator(here.path / "tsr"), {}), 1);
}

// Runs to the fatal error of a failed write, and on to the end.
void ExpectWriteFailure(PtySession& session, const std::string& screenMessage,
                        const std::string& stderrLine) {
  AnswerEverything(session, "3");
  ASSERT_TRUE(session.WaitForText(screenMessage + " in module VARNCFG")) << session.View().Text();
  ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
  session.Send(" ");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  // After the terminal is restored, on the shell's screen.
  session.Pump(100);
  EXPECT_NE(session.Output().find(stderrLine + "\r\n"), std::string::npos) << session.Output();
  EXPECT_TRUE(session.WaitForText(stderrLine)) << session.View().Text();
}

TEST(VarncfgFiles, ADirectoryThatTakesNoFileIsNamedWithTheReason) {
  // sysfs refuses new files even to root.
  if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no sysfs here";
  PtyOptions options;
  options.arguments = {"-C", "/sys"};
  PtySession session(VARNCFG_PATH, options);
  ExpectWriteFailure(session, "Permission denied",
                     "varncfg: cannot write '/sys/VARN_FAL.CFG': Permission denied");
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

TEST(VarncfgFiles, AReadOnlyFileIsNotReplaced) {
  Scratch here;
  const fs::path file = here.path / "VARN_FAL.CFG";
  std::ofstream(file, std::ios::binary) << "the old configuration";
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  PtyOptions options;
  options.directory = here.path;
  // Root may write any file; an ordinary user is what the check is for.
  if (::geteuid() == 0) {
    if (!UserCanRun(kNobody)) GTEST_SKIP() << "an unprivileged user cannot reach the build";
    ASSERT_EQ(::chown(here.path.c_str(), kNobody, kNobody), 0);
    options.user = kNobody;
  }
  {
    PtySession session(VARNCFG_PATH, options);
    ExpectWriteFailure(session, "Path/File access error",
                       "varncfg: cannot write 'VARN_FAL.CFG': Permission denied");
  }
  EXPECT_EQ(ReadWhole(file), "the old configuration");
  EXPECT_EQ(std::distance(fs::directory_iterator(here.path), {}), 1) << "no temporary file";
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
      ASSERT_TRUE(session.WaitForText("always check your six!")) << session.View().Text();
      session.Send(" ");
      const auto status = session.WaitExit();
      ASSERT_TRUE(status && WIFEXITED(*status));
      EXPECT_EQ(WEXITSTATUS(*status), 0) << session.Output();
    }
    ASSERT_EQ(::chmod(target.c_str(), 0700), 0);
    EXPECT_EQ(ReadWhole(target / "VARN_FAL.CFG"), defaults);
    EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 1) << "no temporary file";
  }
}

}  // namespace
}  // namespace pty_test
