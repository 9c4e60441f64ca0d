// Running a program in the page: one run on a fresh console in the browser's memory file
// system, its file handed to the page when it is whole, its end reported to the page. The
// run is asynchronous: it returns when the program has ended, with the page alive meanwhile.
#pragma once

#include <functional>

namespace console {

struct WebProgram {
  const char* name = "";  // as fatal errors show it: "VARNCFG"
  std::function<void()> program;
  bool sticks = false;  // reads the page's game pads
};

// Returns the program's exit status.
int RunOnWeb(const WebProgram& program);

}  // namespace console
