// Placeholder until the key capture lands.
#include "config/varncfg.hpp"

namespace varncfg {
void CaptureKey(int16_t) {}
}  // namespace varncfg
