// joygauge in a browser page, on the page's game pads.
#include <emscripten.h>

#include "console/web/web_run.hpp"
#include "tester/joygauge.hpp"

extern "C" {

// One whole run; returns its exit status when it has ended (F1).
EMSCRIPTEN_KEEPALIVE int joygauge_run() {
  return console::RunOnWeb({"JOYGAUGE", joygauge::RunJoygauge, true});
}

}  // extern "C"
