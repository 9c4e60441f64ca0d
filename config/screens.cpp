// Placeholder until the information screens land.
#include "config/varncfg.hpp"

namespace varncfg {
void ShowTitleScreen() {}
void ShowHatIntroduction() {}
void ShowButtonsIntroduction() {}
void ShowToleranceIntroduction() {}
void ShowClosingScreen() {}
}  // namespace varncfg
