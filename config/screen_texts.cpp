#include "config/screen_texts.hpp"

#include <initializer_list>

#include "console/cp437.hpp"

namespace varncfg {

using console::Cp437;
using console::Text;

namespace {

Text Repeat(int n, const char* utf8) {
  Text out;
  const Text one = Cp437(utf8);
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

[[maybe_unused]] TextLines Convert(std::initializer_list<const char*> utf8) {
  TextLines out;
  for (const char* line : utf8) out.push_back(Cp437(line));
  return out;
}

ScreenTexts Build() {
  ScreenTexts t;
  t.largeFrameTop = Cp437("╔") + Repeat(58, "═") + Cp437("╗");
  t.largeFrameSide = Cp437("║") + Text(58, ' ') + Cp437("║");
  t.largeFrameBottom = Cp437("╚") + Repeat(58, "═") + Cp437("╝");
  t.smallFrameTop = Cp437("╔") + Repeat(40, "═") + Cp437("╗");
  t.smallFrameSide = Cp437("║") + Text(40, ' ') + Cp437("║");
  t.smallFrameBottom = Cp437("╚") + Repeat(40, "═") + Cp437("╝");
  t.pausePrompt = "  < Press Any Key To Continue >   ";
  t.toleranceWarning = "    WARNING : A ZERO VALUE HERE WILL CRASH THE TSR    ";
  return t;
}

}  // namespace

const ScreenTexts& Texts() {
  static const ScreenTexts texts = Build();
  return texts;
}

}  // namespace varncfg
