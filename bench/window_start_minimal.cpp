// The least SDL program that opens a window and presents one frame (no accelerated
// framebuffer, as the window has), the peer of window_start_driver: prints the microseconds
// from the launch time it is given (CLOCK_REALTIME, in ns) to that frame.
//   window_start_minimal LAUNCH_NS
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_start_minimal LAUNCH_NS\n", stderr);
    return 2;
  }
  const long long launch = std::atoll(argv[1]);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 400, 0);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0xAA));
  SDL_UpdateWindowSurface(window);
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  const long long frame = t.tv_sec * 1'000'000'000LL + t.tv_nsec;
  SDL_DestroyWindow(window);
  SDL_Quit();
  std::printf("%lld\n", (frame - launch) / 1000);
  return 0;
}
