// Random keystrokes into whole varncfg runs: no run may crash, hang or fail, and every file
// written must be one the resident program can read.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "config/config_record.hpp"
#include "config/varncfg.hpp"
#include "console/testing/scripted.hpp"

namespace varncfg {
namespace {

using console::PcKey;
using console::testing::RunScripted;
using console::testing::ScreenText;
using console::testing::Script;
using console::testing::ScriptedOptions;

Script RandomKeys(std::mt19937& random, int count) {
  const int lastKey = static_cast<int>(PcKey::CapsLock);
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> anyKey(1, lastKey);
  std::uniform_int_distribution<int> mods(0, 7);
  std::uniform_int_distribution<int> digit(0, 9);
  Script script;
  for (int i = 0; i < count; ++i) {
    const int k = kind(random);
    if (k < 15) {
      script.Type(std::string(1, static_cast<char>('0' + digit(random))));
    } else if (k < 22) {
      script.Key(PcKey::Enter);
    } else if (k < 27) {
      script.Key(PcKey::ScrollLock);
    } else if (k < 37) {
      script.Type(k % 2 == 0 ? "y" : "n");
    } else if (k < 70) {
      script.Key(static_cast<PcKey>(anyKey(random)));
    } else {
      script.Key(static_cast<PcKey>(anyKey(random)), static_cast<uint8_t>(mods(random)));
    }
  }
  return script;
}

TEST(Monkey, RandomKeysNeverBreakARunOrTheFile) {
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int> length(20, 400);
  ScriptedOptions options;
  options.maxSteps = 2'000'000;  // far beyond any run of this length; more means a hang
  int written = 0;
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Script script = RandomKeys(random, length(random));
    const auto result = RunScripted(RunVarncfg, script, options);
    if (result.ranOut) {
      // Only the script running out may stop a run, never the step limit.
      ASSERT_EQ(result.ranOutWhere.find("most steps"), std::string::npos) << result.ranOutWhere;
    } else if (result.outcome.status == 0) {
      EXPECT_EQ(result.files.count("VARN_FAL.CFG"), 1u) << "a finished run writes the file";
    } else {
      // Ctrl+C in the tolerance line is the one way to end early.
      ASSERT_EQ(result.outcome.fatalMessage, "*Break*") << ScreenText(result.outcome.screen);
      EXPECT_TRUE(result.files.empty()) << "a run that ends early writes nothing";
    }
    for (const auto& [name, bytes] : result.files) {
      ASSERT_EQ(name, "VARN_FAL.CFG");
      ASSERT_EQ(DecodeConfigRecord(bytes).error.Describe(), "") << name;
      ++written;
    }
  }
  // The mix of keys is meant to finish runs too, so files are checked at all.
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace varncfg
