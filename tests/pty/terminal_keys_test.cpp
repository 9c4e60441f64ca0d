// Keys typed on a real terminal, in the encodings terminals send, reaching the BIOS buffer as
// the PC would store them. The test-only program shows each key PollKey reports.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/pty/pty_session.hpp"

namespace pty_test {
namespace {

// "NNN K=..." lines of the key-echo program: the line for the key numbered `n`.
std::string KeyLine(int n, const std::string& key, const std::string& shift = "20") {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%03d ", n);
  return prefix + ("K=" + key) + " S=" + shift;
}

class KeyEcho {
 public:
  explicit KeyEcho(PtyOptions options = {}) : session_(KEYECHO_PATH, std::move(options)) {}
  bool Ready() { return session_.WaitForText("KEYECHO READY"); }
  // Sends the bytes and waits until the next key's line is on row 25.
  ::testing::AssertionResult Expect(const std::string& bytes, const std::string& key,
                                    const std::string& shift = "20") {
    session_.Send(bytes);
    const std::string line = KeyLine(count_++, key, shift);
    if (session_.WaitUntil([&] { return session_.View().RowText(25).rfind(line, 0) == 0; }, 3000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "wanted \"" << line << "\", row 25 is \"" << session_.View().RowText(25) << "\"";
  }
  // Sends the bytes at once; the keys must come out in this order, each as typed.
  ::testing::AssertionResult ExpectBurst(const std::string& bytes,
                                         const std::vector<std::string>& keys) {
    session_.Send(bytes);
    const int first = count_;
    count_ += static_cast<int>(keys.size());
    const std::string last = KeyLine(count_ - 1, keys.back());
    if (!session_.WaitUntil([&] { return session_.View().RowText(25).rfind(last, 0) == 0; }, 3000))
      return ::testing::AssertionFailure() << "row 25 is \"" << session_.View().RowText(25) << "\"";
    for (size_t i = 0; i < keys.size(); ++i) {
      const int n = first + static_cast<int>(i);
      const std::string line = KeyLine(n, keys[i]);
      if (session_.View().RowText(2 + n % 22).rfind(line, 0) != 0)
        return ::testing::AssertionFailure() << "wanted \"" << line << "\" in\n"
                                             << session_.View().Text();
    }
    return ::testing::AssertionSuccess();
  }
  PtySession& session() { return session_; }

 private:
  PtySession session_;
  int count_ = 0;
};

struct KeyCase {
  const char* name;
  std::string bytes;
  const char* key;  // what PollKey reports: "61", or "00:3B" for an extended key
};

// One terminal, each row typed in turn; a failure names its row.
void RunKeyTable(KeyEcho& echo, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_TRUE(echo.Expect(c.bytes, c.key)) << c.name;
}

TEST(TerminalKeys, LegacyXtermEncodingsReachTheBiosPairs) {
  KeyEcho echo;
  ASSERT_TRUE(echo.Ready());
  RunKeyTable(echo, {
                        {"letter", "a", "61"},
                        {"shifted letter", "A", "41"},
                        {"digit", "7", "37"},
                        {"punctuation", "/", "2F"},
                        {"Ctrl+A", "\x01", "01"},
                        {"Ctrl+C is a key, not an interrupt", "\x03", "03"},
                        {"Ctrl+backslash is a key", "\x1c", "1C"},
                        {"Enter", "\r", "0D"},
                        {"Tab", "\t", "09"},
                        {"Backspace", "\x7f", "08"},
                        {"Space", " ", "20"},
                        {"Shift+Tab", "\x1b[Z", "00:0F"},
                        {"F1", "\x1bOP", "00:3B"},
                        {"F5", "\x1b[15~", "00:3F"},
                        {"F10", "\x1b[21~", "00:44"},
                        {"F11", "\x1b[23~", "00:85"},
                        {"F12", "\x1b[24~", "00:86"},
                        {"Shift+F1", "\x1b[1;2P", "00:54"},
                        {"Ctrl+F1", "\x1b[1;5P", "00:5E"},
                        {"Alt+F1", "\x1b[1;3P", "00:68"},
                        {"Ctrl+F12", "\x1b[24;5~", "00:8A"},
                        {"Up (grey key, 0xE0 reported as 0)", "\x1b[A", "00:48"},
                        {"Up in application cursor mode", "\x1bOA", "00:48"},
                        {"Ctrl+Left", "\x1b[1;5D", "00:73"},
                        {"Alt+Down", "\x1b[1;3B", "00:A0"},
                        {"Home", "\x1b[H", "00:47"},
                        {"Delete", "\x1b[3~", "00:53"},
                        {"Page Down", "\x1b[6~", "00:51"},
                        {"Alt+A", "\033a", "00:1E"},
                        {"keypad minus (application keypad)", "\x1bOm", "2D"},
                        {"keypad Enter (application keypad)", "\x1bOM", "0D"},
                        {"keypad 7 with Num Lock on (application keypad)", "\x1bOw", "37"},
                        {"keypad 0 with Num Lock on (application keypad)", "\x1bOp", "30"},
                        {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", "0A"},
                        {"Ctrl+1 stores nothing, the key after it does", "\x1b[27;5;49~b", "62"},
                    });
}

TEST(TerminalKeys, LoneEscSplitSequencesAndGarbage) {
  KeyEcho echo;
  ASSERT_TRUE(echo.Ready());
  // A lone Esc becomes the Esc key once the short timeout has passed.
  EXPECT_TRUE(echo.Expect("\x1b", "1B"));
  // A sequence split across reads decodes as if it came whole.
  echo.session().Send("\x1b[2");
  echo.session().Pump(15);
  EXPECT_TRUE(echo.Expect("4~", "00:86"));
  // An unknown sequence is dropped, the key after it is not.
  EXPECT_TRUE(echo.Expect("\x1b[99999999999999;5;7~z", "7A"));
  // Keys typed ahead in one burst are each handled as typed, in order.
  EXPECT_TRUE(echo.ExpectBurst("xy\x1b[24~z\r", {"78", "79", "00:86", "7A", "0D"}));
}

TEST(TerminalKeys, LinuxConsoleFunctionKeys) {
  PtyOptions options;
  options.term = "linux";
  KeyEcho echo(options);
  ASSERT_TRUE(echo.Ready());
  RunKeyTable(echo, {
                        {"F1", "\x1b[[A", "00:3B"},
                        {"F5", "\x1b[[E", "00:3F"},
                        {"F6", "\x1b[17~", "00:40"},
                    });
}

TEST(TerminalKeys, KittyKeyboardScrollLockTogglesTheShiftStateBit) {
  PtyOptions options;
  options.kittyKeyboard = true;
  KeyEcho echo(options);
  ASSERT_TRUE(echo.Ready());
  // Flags pushed once the answer came, after the alternate screen was entered.
  const std::string& out = echo.session().Output();
  ASSERT_TRUE(echo.session().WaitUntil([&] { return out.find("\x1b[>13u") != std::string::npos; }));
  EXPECT_LT(out.find("\x1b[?1049h"), out.find("\x1b[>13u"));

  // Scroll Lock stores nothing; the next key shows the toggled bit, a second press clears it.
  echo.session().Send("\x1b[57359u");
  EXPECT_TRUE(echo.Expect("a", "61", "30"));
  echo.session().Send("\x1b[57359u");
  EXPECT_TRUE(echo.Expect("\x1b[97u", "61", "20"));
  RunKeyTable(echo, {
                        {"kitty Esc", "\x1b[27u", "1B"},
                        {"kitty Ctrl+C", "\x1b[99;5u", "03"},
                        {"kitty keypad Enter", "\x1b[57414u", "0D"},
                        {"kitty F1", "\x1b[P", "00:3B"},
                        {"kitty Alt+Enter", "\x1b[13;3u", "00:1C"},
                        {"kitty Shift alone stores nothing, the key after it does",
                         "\x1b[57441;2u\x1b[97;2u", "41"},
                    });
  echo.session().Send("Q");
  ASSERT_TRUE(echo.session().WaitExit());
  // Popped before the alternate screen was left.
  const size_t pop = out.rfind("\x1b[<u");
  const size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(pop, std::string::npos);
  EXPECT_LT(pop, leave);
}

}  // namespace
}  // namespace pty_test

namespace pty_test {
namespace {

TEST(TerminalKeys, KeysTypedBeforeTheProgramIsReadyAreKept) {
  PtySession session(KEYECHO_PATH);
  session.Send("ab");  // most likely still in the start-up query round
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  EXPECT_TRUE(session.WaitForText("001 K=62")) << session.View().Text();
  EXPECT_TRUE(session.View().Contains("000 K=61"));
}

}  // namespace
}  // namespace pty_test

namespace pty_test {
namespace {

// While the terminal is too small to show the screen, a key would act unseen: it is dropped,
// and the first key after the screen is back is the first the program sees.
TEST(TerminalKeys, KeysTypedWhileTheScreenCannotBeShownAreDropped) {
  PtyOptions options;
  options.columns = 70;
  options.rows = 20;
  PtySession session(KEYECHO_PATH, options);
  ASSERT_TRUE(session.WaitForText("80x25")) << session.View().Text();
  session.Send("ab\x1b[24~");
  session.Pump(100);
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY")) << session.View().Text();
  session.Send("c");
  EXPECT_TRUE(session.WaitForText("000 K=63")) << session.View().Text();
  EXPECT_FALSE(session.View().Contains("001 K=")) << session.View().Text();
}

// The one way out while the screen cannot be shown, as the message names it: Ctrl+C ends
// varncfg as an interrupt, writing nothing, and F1 ends joygauge; every other key is dropped.
TEST(TerminalKeys, TheKeyTheSizeMessageNamesEndsTheProgram) {
  struct Row {
    const char* program;
    const char* named;
    const char* ignored;  // keys that must not end it
    const char* wayOut;
    int signal;  // the run's end: by this signal, or 0 for status 0
  } rows[] = {
      {VARNCFG_PATH, "Ctrl+C ends varncfg", "\x1bOPy\r\x1b[1;2P", "\x03", SIGINT},
      {VARNCFG_PATH, "Ctrl+C ends varncfg", "", "\x1b[99;5u", SIGINT},  // Ctrl+C as kitty's
      {JOYGAUGE_PATH, "F1 ends joygauge", "\x03q\r", "\x1b[1;5P", 0},   // Ctrl+F1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program + std::string(" ") + (row.wayOut + 1));
    PtyOptions options;
    options.columns = 70;
    options.rows = 20;
    PtySession session(row.program, options);
    ASSERT_TRUE(session.WaitForText(row.named)) << session.View().Text();
    session.Send(row.ignored);
    EXPECT_FALSE(session.WaitExit(200).has_value()) << "another key ended it";
    session.Send(row.wayOut);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status.has_value()) << session.View().Text();
    if (row.signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(*status));
      EXPECT_EQ(WTERMSIG(*status), row.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(*status));
      EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(session.Directory() + "/VARN_FAL.CFG"));
    ExpectRestored(session);
  }
}

// Keys were taken by the characters they type where there is no kitty protocol; a character
// no US key types shows the layout is another, and the user hears so once, at the end.
TEST(TerminalKeys, AnotherLayoutWithoutKeyPositionsIsToldOnceAtTheEnd) {
  PtySession session(KEYECHO_PATH);
  ASSERT_TRUE(session.WaitForText("KEYECHO READY"));
  session.Send("\xc3\xb6\xc3\xa4");  // ö ä
  session.Send("Q");
  ASSERT_TRUE(session.WaitExit());
  EXPECT_TRUE(session.View().Contains("not where the keys are")) << session.View().Text();
  const std::string& out = session.Output();
  const size_t first = out.find("not where the keys are");
  EXPECT_EQ(first, out.rfind("not where the keys are"));
  EXPECT_GT(first, out.rfind("\x1b[?1049l")) << "after the terminal is restored";

  // Under the kitty protocol keys come by their position: nothing to tell.
  PtyOptions kitty;
  kitty.kittyKeyboard = true;
  PtySession positions(KEYECHO_PATH, kitty);
  ASSERT_TRUE(positions.WaitForText("KEYECHO READY"));
  positions.Send("\xc3\xb6Q");
  ASSERT_TRUE(positions.WaitExit());
  EXPECT_EQ(positions.Output().find("not where the keys are"), std::string::npos);
}

}  // namespace
}  // namespace pty_test
