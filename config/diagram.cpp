// Placeholder until the assignment diagram lands.
#include "config/varncfg.hpp"

namespace varncfg {
void DrawHatDiagram() {}
void DrawButtonCap(int16_t, int16_t, int16_t, int16_t) {}
}  // namespace varncfg
