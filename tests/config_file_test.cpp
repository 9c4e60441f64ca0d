// The configuration file as whole runs of varncfg leave it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <fstream>

#include "config/varncfg.hpp"
#include "console/replace_file.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using console::testing::RunScripted;
using console::testing::Script;

const std::string kDefaultFile("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15);

// Writes the file from the slots as they stand, the way the entry sequence's last stages do.
void WriteTheSlots() {
  console::SelectBiosDataArea();
  WriteConfigFile();
  console::EndProgram(0);
}

TEST(ConfigFile, SlotsBecomeScanCodesWithTheTopBitThenToleranceThenCrLf) {
  struct Case {
    const char* name;
    uint8_t tolerance;
    int slot;
    KeyAssignment key;
    std::string expected;
  } cases[] = {
      {"defaults", 3, 1, {4, " 3 "}, kDefaultFile},
      {"null key", 3, 1, NullKey(),
       std::string("\x80\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\r\n", 15)},
      {"largest scan code",
       15,
       5,
       {83, "Del"},
       std::string("\x84\x80\x89\x80\xD3\x84\x87\x84\x85\x84\xB1\xC6\x0F\r\n", 15)},
      {"tolerance 10 is a line feed",
       10,
       1,
       {4, " 3 "},
       std::string("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x0A\r\n", 15)},
      {"tolerance 13 is a carriage return",
       13,
       1,
       {4, " 3 "},
       std::string("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x0D\r\n", 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTables();
    AssignmentSlots[c.slot] = c.key;
    AssignmentSlots.Tolerance = c.tolerance;
    const auto run = RunScripted(WriteTheSlots, Script());
    EXPECT_EQ(run.outcome.status, 0);
    ASSERT_EQ(run.files.count("VARN_FAL.CFG"), 1u);
    EXPECT_EQ(run.files.at("VARN_FAL.CFG"), c.expected);
    EXPECT_EQ(run.files.size(), 1u);  // no temporary file left behind
  }
}

TEST(ConfigFile, AnExistingLongerFileIsReplacedWhole) {
  char dir[] = "/tmp/varn-cfg-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/VARN_FAL.CFG";
  std::ofstream(path, std::ios::binary) << std::string(200, 'x');
  LoadTables();
  console::testing::ScriptedOptions options;
  options.directory = dir;
  const auto run = RunScripted(WriteTheSlots, Script(), options);
  EXPECT_EQ(run.files.at("VARN_FAL.CFG"), kDefaultFile);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace varncfg

namespace varncfg {
namespace {

TEST(ConfigFile, AWholeRunAnsweringNoEverywhereWritesTheDefaults) {
  // Title pause, hat introduction page, no to the hat, no to the buttons, 3, last pause.
  const auto run = console::testing::RunScripted(
      RunVarncfg,
      console::testing::Script().Type(" ").Type(" ").Type("n").Type("n").Type("3\r").Type(" "));
  EXPECT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(run.outcome.status, 0);
  ASSERT_EQ(run.files.count("VARN_FAL.CFG"), 1u);
  EXPECT_EQ(run.files.at("VARN_FAL.CFG"), kDefaultFile);
}

}  // namespace
}  // namespace varncfg

namespace varncfg {
namespace {

// The real system calls, with every write failing as on a full disk.
class FullDisk final : public console::PosixSystem {
 public:
  ssize_t Write(int, const void*, size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST(ConfigFile, AFailedWriteEndsOnTheClosingScreenAndLeavesTheOldFile) {
  // The message quotes the directory's name, which holds a terminal's title sequence.
  char dir[] = "/tmp/varn-cfg\x1b]0;T\a\n-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string suffix(dir + sizeof "/tmp/varn-cfg\x1b]0;T\a\n-" - 1);
  const std::string path = std::string(dir) + "/VARN_FAL.CFG";
  const std::string old = "the configuration of an earlier run";
  std::ofstream(path, std::ios::binary) << old;
  FullDisk disk;
  console::testing::ScriptedOptions options;
  options.directory = dir;
  options.system = &disk;
  // Keys typed ahead are discarded by the fatal error; the one that answers it comes later.
  const auto script = console::testing::Script().Type("  nn3\r").AtStep(100000).Type(" ");
  const auto run = console::testing::RunScripted(RunVarncfg, script, options);

  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  EXPECT_EQ(run.outcome.status, 1);
  EXPECT_EQ(run.outcome.fatalMessage.rfind("Disk full in module VARNCFG  at address ", 0), 0u);
  EXPECT_EQ(run.outcome.fileFailure, "cannot write '/tmp/varn-cfg'$'\\033'']0;T'$'\\a\\n''-" +
                                         suffix + "/VARN_FAL.CFG': No space left on device");
  const std::string shown = console::testing::ScreenText(run.outcome.screen);
  EXPECT_NE(shown.find("Disk full in module VARNCFG"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Hit any key to return to system"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Marten Oakhollow"), std::string::npos) << "the closing screen stays";
  EXPECT_EQ(varn::testing::CellText(run.outcome.screen, 25, 23, 56), std::string(34, ' '))
      << "the last pause never ran";
  ASSERT_EQ(run.files.size(), 1u) << "no temporary file is left";
  EXPECT_EQ(run.files.at("VARN_FAL.CFG"), old);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace varncfg
