// Window start to first frame, for window_bench.sh. Prints the microseconds from the launch
// time it is given (CLOCK_REALTIME, in ns) to the moment its first frame has gone to the
// window system:
//   window_start_driver LAUNCH_NS    varncfg as the program runs it: the window module opened,
//                                    RunOnWindow, ended at that frame
// (window_start_minimal.cpp is the least SDL program, its peer). Like varncfg, this links
// no SDL: the module brings it.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "config/varncfg.hpp"
#include "console/launch.hpp"
#include "console/run.hpp"
#include "console/window_module.hpp"

namespace {

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

long long firstFrame = 0;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_start_driver LAUNCH_NS\n", stderr);
    return 2;
  }
  const long long launch = std::atoll(argv[1]);
  std::string error;
  const console::WindowModule* module = console::OpenWindowModule(error);
  if (module == nullptr) {
    std::fprintf(stderr, "window_start_driver: %s\n", error.c_str());
    return 1;
  }
  console::WindowProgram program;
  program.name = "VARNCFG";
  program.command = "varncfg";
  program.program = varncfg::RunVarncfg;
  program.options.scale = 1;
  program.options.framePresented = [] {
    if (firstFrame != 0) return;
    firstFrame = NowNs();
    throw console::ProgramEnd{0, 0};  // the run ends here, as EndProgram would
  };
  if (module->run(program) != 0 || firstFrame == 0) return 1;
  std::printf("%lld\n", (firstFrame - launch) / 1000);
  return 0;
}
