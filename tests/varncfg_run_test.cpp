// Whole varncfg runs on the scripted console, one table row a run. A row's keys are split
// where its screen facts are checked: the run with only the first part stops there, waiting
// for a key; the run with both parts goes to the end and writes the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/varncfg.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"
#include "tests/support/screen_fixture.hpp"

namespace varncfg {
namespace {

using varn::testing::CellText;

using console::PcKey;
using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
namespace con = console;

// Foreground first, then background, in PC colour numbers. These are int so that kAnyColour can be
// -1, which no attribute byte equals.
constexpr int kBlue = con::MakeAttribute(15, 1);
constexpr int kRed = con::MakeAttribute(15, 4);
constexpr int kCyan = con::MakeAttribute(15, 3);
constexpr int kBrown = con::MakeAttribute(0, 14);
constexpr int kAnyColour = -1;

constexpr const char* kRefusal = "  The key you selected is not supported. Please try again.  ";
constexpr const char* kRangeMessage = " Number MUST be greater than 2 and less than 16 ";
// The label a slot shows for F12, which is stored as scan code 0.
const std::string kNull = "\x20\xED\x20";

// Text at a cell, and the colours of all its cells.
struct Fact {
  int row;
  int column;
  std::string text;
  int attr = kAnyColour;
};

Script Then(Script first, const Script& second) { return first.Append(second); }

// A key for the title screen and one between the two pages of the hat introduction.
Script Start() { return Script().Type("  "); }

// The keys that give slots `from`..10 their defaults again.
Script DefaultHatKeys(int from) {
  // In slot order, these keys have the scan codes of the first ten values in kDefaultScans; F12
  // gives the 0 of slots 2 and 4.
  const Script keys[10] = {Script().Type("3"),       Script().Key(PcKey::F12), Script().Type("8"),
                           Script().Key(PcKey::F12), Script().Type("5"),       Script().Type("3"),
                           Script().Type("6"),       Script().Type("3"),       Script().Type("4"),
                           Script().Type("3")};
  Script out;
  // Slots count from 1. A hat pass takes ten keys, so a row that has already filled slot 1 passes
  // 2 and sends the other nine.
  for (int slot = from; slot <= 10; ++slot) out = Then(out, keys[slot - 1]);
  return out;
}

// No hat change, no button change, the tolerance, the last key.
Script Finish(const char* tolerance = "3\r") {
  // The tolerance is read as a line and must bring its own carriage return; the other answers are
  // single keys.
  return Script().Type("nn").Type(tolerance).Type("x");
}

// The file for these twelve scan codes and this tolerance.
std::string File(std::vector<int> scans, int tolerance) {
  std::string bytes;
  // Each scan code is stored with 128 added, so 4 becomes 0x84 and the 0 of F12 becomes 0x80,
  // while the tolerance goes in as it is. Twelve codes, the tolerance, CR and LF make 15 bytes.
  for (int scan : scans) bytes += static_cast<char>(scan + 128);
  bytes += static_cast<char>(tolerance);
  return bytes + "\r\n";
}

// The ten hat slots, then buttons 3 and 4 as slots 11 and 12.
const std::vector<int> kDefaultScans = {4, 0, 9, 0, 6, 4, 7, 4, 5, 4, 49, 70};

std::vector<int> DefaultsWith(std::initializer_list<std::pair<int, int>> changes) {
  std::vector<int> scans = kDefaultScans;
  // Slots are numbered from 1 and the vector from 0: {11, 50} replaces scans[10], the 49 of button
  // 3.
  for (auto [slot, scan] : changes) scans[static_cast<size_t>(slot - 1)] = scan;
  return scans;
}

// Label facts for hat slots 1..10 (positions as the diagram has them).
std::vector<Fact> HatLabels(const std::vector<std::string>& labels, int attr = kAnyColour) {
  const int at[10][2] = {{16, 11}, {18, 11}, {16, 17}, {18, 17}, {24, 14},
                         {21, 14}, {20, 23}, {20, 17}, {20, 5},  {20, 11}};
  std::vector<Fact> facts;
  // With fewer than ten labels the last slots are left unchecked; more than ten would run past the
  // table above.
  for (size_t i = 0; i < labels.size(); ++i) facts.push_back({at[i][0], at[i][1], labels[i], attr});
  return facts;
}

std::vector<Fact> Plus(std::vector<Fact> a, const std::vector<Fact>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RunCase {
  const char* name;
  Script upTo;  // the run waits for a key here and the facts are checked
  // May be empty; then the run to the stopping point is skipped and only the whole run is made.
  std::vector<Fact> facts;
  Script rest;       // from there to the end
  std::string file;  // VARN_FAL.CFG
};

std::vector<RunCase> Cases() {
  const std::string question = "     MAKE OTHER SELECTIONS (Y/N)      ";
  std::vector<RunCase> cases;

  cases.push_back(
      {"defaults", Start(),
       Plus(HatLabels({" 3 ", kNull, " 8 ", kNull, " 5 ", " 3 ", " 6 ", " 3 ", " 4 ", " 3 "}),
            {{21, 31, "        RECONFIGURE HAT (Y/N)         ", kRed}}),
       Finish(), File(kDefaultScans, 3)});

  // Modifiers make no difference to a letter: Shift+B, Ctrl+C and Alt+D are stored as 48, 46 and
  // 32, the codes of the plain keys, and shown as capitals. The tenth accepted key ends the pass
  // and brings up the question.
  cases.push_back(
      {"hat pass: modified letters, digits, punctuation, function keys, Tab, F12",
       Then(Start(), Script()
                         .Type("y")
                         .Type("a")
                         .Key(PcKey::B, con::kShift)
                         .Key(PcKey::C, con::kCtrl)
                         .Key(PcKey::D, con::kAlt)
                         .Type("7/")
                         .Key(PcKey::F1)
                         .Key(PcKey::F10)
                         .Key(PcKey::Tab)
                         .Key(PcKey::F12)),
       Plus(
           HatLabels({" A ", " B ", " C ", " D ", " 7 ", " / ", "f1 ", "f10", "Tab", kNull}, kBlue),
           {{21, 31, question, kRed}}),
       Finish(), File({30, 48, 46, 32, 8, 53, 59, 68, 15, 0, 49, 70}, 3)});

  // Grey keys and their keypad twins must come out alike: Insert and Keypad0 both give Ins and 82.
  cases.push_back(
      {"hat pass: grey and keypad editing keys",
       Then(Start(), Script()
                         .Type("y")
                         .Key(PcKey::Insert)
                         .Key(PcKey::Keypad0)
                         .Key(PcKey::Delete)
                         .Key(PcKey::KeypadPoint)
                         .Key(PcKey::Home)
                         .Key(PcKey::Keypad7)
                         .Key(PcKey::End)
                         .Key(PcKey::Keypad1)
                         .Type("=]")),
       HatLabels({"Ins", "Ins", "Del", "Del", "Hme", "Hme", "End", "End", " = ", " ] "}, kBlue),
       Finish(), File({82, 82, 83, 83, 71, 71, 79, 79, 13, 27, 49, 70}, 3)});

  // Refused keys are mixed in between the default keys, and each must leave the same slot waiting;
  // if one used a slot up, the later labels and the file would shift. The stop comes with slot 10
  // still red under its old label. F1 is taken plain in another row but refused here with Shift.
  cases.push_back(
      {"refused keys leave every slot as it was",
       Then(Start(), Script()
                         .Type("y")
                         .Key(PcKey::Esc)
                         .Type("3")
                         .Key(PcKey::Space)
                         .Key(PcKey::F12)
                         .Key(PcKey::Backspace)
                         .Type("8")
                         .Key(PcKey::Enter)
                         .Key(PcKey::F12)
                         .Key(PcKey::Backquote)
                         .Type("5")
                         .Key(PcKey::F11)
                         .Type("3")
                         .Key(PcKey::Up)
                         .Key(PcKey::Down)
                         .Type("6")
                         .Key(PcKey::PageUp)
                         .Key(PcKey::PageDown)
                         .Type("3")
                         .Key(PcKey::F1, con::kShift)
                         .Type("4")
                         .Key(PcKey::F12, con::kShift)
                         .Key(PcKey::Keypad8)),
       Plus(HatLabels({" 3 ", kNull, " 8 ", kNull, " 5 ", " 3 ", " 6 ", " 3 ", " 4 "}, kBlue),
            {{20, 11, " 3 ", kRed}, {25, 10, kRefusal, kBrown}}),
       Then(Script().Type("3"), Finish()), File(kDefaultScans, 3)});

  // F12 is accepted for slot 1 as scan code 0 and the capture moves on to slot 2, yet the refusal
  // text must still stand on row 25.
  cases.push_back({"a refused key, then F12: the message stays",
                   Then(Start(), Script().Type("y").Key(PcKey::Esc).Key(PcKey::F12)),
                   {{16, 11, kNull, kBlue}, {18, 11, kNull, kRed}, {25, 10, kRefusal, kBrown}},
                   Then(DefaultHatKeys(2), Finish()),
                   File(DefaultsWith({{1, 0}}), 3)});

  cases.push_back({"a refused key, then Scroll Lock: the message stays",
                   Then(Start(), Script().Type("y").Key(PcKey::Left).Key(PcKey::ScrollLock)),
                   {{16, 11, "S/L", kBlue}, {18, 11, kNull, kRed}, {25, 10, kRefusal, kBrown}},
                   Then(DefaultHatKeys(2), Finish()),
                   File(DefaultsWith({{1, 70}}), 3)});

  // Scroll Lock is pressed while the question still waits, before the y. The lock being on fills
  // slot 1 as soon as the capture starts, so nine more keys finish the pass.
  cases.push_back(
      {"Scroll Lock on when the first capture starts",
       Then(Start(), Script().Key(PcKey::ScrollLock).Type("y")),
       {{16, 11, "S/L", kBlue}, {18, 11, kNull, kRed}, {25, 10, std::string(60, ' '), kBlue}},
       Then(DefaultHatKeys(2), Finish()),
       File(DefaultsWith({{1, 70}}), 3)});

  // The stop is at the start of the second pass: slot 1 is red and waiting but still shows Q from
  // the first. The hat slots in the file must hold the codes of a to j, with none from q to z.
  cases.push_back({"a second hat pass replaces the first",
                   Then(Start(), Script().Type("y").Type("qrstuvwxyz").Type("y")),
                   {{16, 11, " Q ", kRed}, {18, 11, " R ", kBlue}, {20, 11, " Z ", kBlue}},
                   Then(Script().Type("abcdefghij"), Finish()),
                   File({30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 49, 70}, 3)});

  // The n skips the hat and the y opens the buttons. Finish() would send one n too many for the
  // rest, as the hat question is already answered. Slot 11 takes 50 for M whatever Alt says, and
  // slot 12 the 0 of F12.
  cases.push_back({"a button pass leaves both caps bright white on cyan",
                   Then(Start(), Script().Type("ny").Key(PcKey::M, con::kAlt).Key(PcKey::F12)),
                   {{17, 10, "\xB3  M  \xB3", kCyan},
                    {22, 10, "\xB3 " + kNull + " \xB3", kCyan},
                    {15, 9, "BUTTON # 3 ", kBlue},
                    {20, 9, "BUTTON # 4 ", kBlue},
                    {21, 31, question, kRed}},
                   Script().Type("n3\rx"),
                   File(DefaultsWith({{11, 50}, {12, 0}}), 3)});

  // The tolerance: accepted values go straight into byte 12.
  const struct {
    // Halves go to the even neighbour: 3.5 becomes 4, but 14.5 becomes 14.
    const char* typed;
    int tolerance;
  } accepted[] = {{"3\r", 3},     {"15\r", 15}, {"3.5\r", 4},
                  {"14.5\r", 14}, {"10\r", 10}, {"13\r", 13}};
  for (const auto& a : accepted) {
    cases.push_back(
        {a.typed, Script(), {}, Then(Start(), Finish(a.typed)), File(kDefaultScans, a.tolerance)});
  }
  // Refused values show the range message while the question is asked again.
  for (const char* typed : {"2\r", "16\r", "\r", "-5\r", "2.5\r", "15.5\r"}) {
    // Rounding comes before the range check: 2.5 becomes 2 and 15.5 becomes 16, so both are
    // refused although they lie between the limits as typed. An empty line is refused in the same
    // way.
    cases.push_back({typed,
                     Then(Start(), Script().Type("nn").Type(typed)),
                     {{25, 16, kRangeMessage, kBrown}, {20, 34, "? " + std::string(33, ' '), kRed}},
                     Script().Type("9\rx"),
                     File(kDefaultScans, 9)});
  }
  // Lines that are no 16-bit number are answered by the console below the frame.
  cases.push_back({"40000",
                   Then(Start(), Script().Type("nn40000\r")),
                   {{22, 1, "Overflow"},
                    {23, 1, "Redo from start"},
                    {24, 1, "? "},
                    {25, 16, std::string(48, ' '), kBlue}},
                   Script().Type("12\rx"),
                   File(kDefaultScans, 12)});
  // No Overflow line comes first here, so the answer stands on row 22, one row higher than for
  // 40000.
  cases.push_back(
      {"letters",
       Then(Start(), Script().Type("nnabc\r")),
       {{22, 1, "Redo from start"}, {23, 1, "? "}, {25, 16, std::string(48, ' '), kBlue}},
       Script().Type("5\rx"),
       File(kDefaultScans, 5)});
  return cases;
}

void ExpectFacts(const con::Screen& s, const std::vector<Fact>& facts) {
  for (const Fact& f : facts) {
    const std::string text =
        CellText(s, f.row, f.column, f.column + static_cast<int>(f.text.size()) - 1);
    EXPECT_EQ(text, f.text) << "at " << f.row << "," << f.column << "\n" << ScreenText(s);
    if (f.attr == kAnyColour) continue;
    for (size_t i = 0; i < f.text.size(); ++i)
      EXPECT_EQ(s.At(f.row, f.column + static_cast<int>(i)).attr, f.attr)
          << "at " << f.row << "," << f.column + static_cast<int>(i);
  }
}

TEST(VarncfgRun, EveryRunWritesTheFileItsKeysDecide) {
  for (const RunCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (!c.facts.empty()) {
      // Running out of keys is the wanted end here: the program is then waiting, and its screen is
      // the one to check. Had it finished, the facts would be compared with a later screen.
      const auto partial = RunScripted(RunVarncfg, c.upTo);
      ASSERT_TRUE(partial.ranOut) << "the run ended before the point checked";
      ExpectFacts(partial.outcome.screen, c.facts);
      EXPECT_TRUE(partial.files.empty()) << "nothing is written before the closing screen";
    }
    // Starts again from the first key rather than going on from the partial run.
    const auto run = RunScripted(RunVarncfg, Then(c.upTo, c.rest));
    ASSERT_FALSE(run.ranOut) << run.ranOutWhere << "\n" << ScreenText(run.outcome.screen);
    EXPECT_EQ(run.outcome.status, 0);
    // A key left over means the program asked for fewer keys than the row expects, even if the
    // file came out right.
    EXPECT_EQ(run.keysLeft, 0u);
    ASSERT_EQ(run.files.size(), 1u);
    ASSERT_EQ(run.files.count("VARN_FAL.CFG"), 1u);
    const std::string& bytes = run.files.at("VARN_FAL.CFG");
    EXPECT_EQ(bytes.size(), 15u);
    EXPECT_EQ(bytes, c.file);
  }
}

TEST(VarncfgRun, TheDefaultsAreTheWorkedExample) {
  const auto run = RunScripted(RunVarncfg, Then(Start(), Finish()));
  ASSERT_FALSE(run.ranOut) << run.ranOutWhere;
  // Spelled out rather than built with File(), so a mistake in that helper's encoding cannot hide
  // one in the program. 0xB1 is 49 + 128 and 0xC6 is 70 + 128; the tolerance 3, CR and LF follow.
  EXPECT_EQ(run.files.at("VARN_FAL.CFG"),
            std::string("\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\x0D\x0A", 15));
}

}  // namespace
}  // namespace varncfg
