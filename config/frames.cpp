// Placeholder until the frames land.
#include "config/varncfg.hpp"

namespace varncfg {
void DrawLargeFrame(int16_t, int16_t) {}
void DrawSmallFrame(int16_t, int16_t) {}
void WaitForAnyKey() {}
}  // namespace varncfg
