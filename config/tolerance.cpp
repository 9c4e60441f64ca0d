// Placeholder until the tolerance entry lands: the default 3 stays.
#include "config/varncfg.hpp"

namespace varncfg {
void EnterTolerance() {}
}  // namespace varncfg
