// Window start to first frame, for window_bench.sh. Prints the microseconds from the launch
// time it is given (CLOCK_REALTIME, in ns) to the moment its first frame has gone to the
// window system:
//   window_start_driver varncfg LAUNCH_NS   varncfg through RunOnWindow, ended at that frame
//   window_start_driver minimal LAUNCH_NS   the least SDL program that opens a window and
//                                           presents one frame (no accelerated framebuffer,
//                                           as the window has)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "config/varncfg.hpp"
#include "console/window/window_run.hpp"

namespace {

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

long long launch = 0;
long long firstFrame = 0;

int Minimal() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 400, 0);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0xAA));
  SDL_UpdateWindowSurface(window);
  firstFrame = NowNs();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int Varncfg() {
  console::WindowProgram program;
  program.name = "VARNCFG";
  program.command = "varncfg";
  program.program = varncfg::RunVarncfg;
  program.options.scale = 1;
  program.options.framePresented = [] {
    if (firstFrame != 0) return;
    firstFrame = NowNs();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  return console::RunOnWindow(program) == 128 + 1 ? 0 : 1;  // ended by the close it asked for
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: window_start_driver varncfg|minimal LAUNCH_NS\n", stderr);
    return 2;
  }
  launch = std::atoll(argv[2]);
  const std::string_view mode = argv[1];
  const int status = mode == "minimal" ? Minimal() : mode == "varncfg" ? Varncfg() : 2;
  if (status != 0 || firstFrame == 0) return status != 0 ? status : 1;
  std::printf("%lld\n", (firstFrame - launch) / 1000);
  return 0;
}
