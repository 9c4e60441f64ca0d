// Placeholder until the tester lands.
#include "tester/joygauge.hpp"

#include "console/console.hpp"

namespace joygauge {
void RunJoygauge() { console::EndProgram(0); }
}  // namespace joygauge
