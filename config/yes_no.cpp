// Placeholder until the question lands: every question is answered no.
#include "config/varncfg.hpp"

namespace varncfg {
console::Text AskYesNo(int16_t, const ReviewCaptionTable&) { return "N"; }
}  // namespace varncfg
