// What presenting costs: bytes and time for a full repaint of varncfg's title screen, for a
// one-cell change, and the time of one console step on a real (pseudo-)terminal.
#include <benchmark/benchmark.h>

#include <string>

#include <pty.h>
#include <unistd.h>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/terminal/presenter.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminal_modes.hpp"
#include "console/testing/scripted.hpp"

namespace {

using console::Screen;

const Screen& TitleScreen() {
  static const Screen screen =
      console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script()).outcome.screen;
  return screen;
}

// The smallest encoding of the same cells: the glyphs row by row, "\r\n" between rows, no
// cursor moves, and one SGR per attribute run naming only the colours that change.
size_t SmallestEncoding(const Screen& screen) {
  size_t bytes = 0;
  int fg = -1;
  int bg = -1;
  for (int row = 1; row <= console::kRows; ++row) {
    if (row > 1) bytes += 2;
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = screen.At(row, column);
      const int f = console::Foreground(cell.attr);
      const int b = console::Background(cell.attr);
      if (f != fg || b != bg) {
        bytes += 3;  // ESC [ ... m
        if (f != fg) bytes += 2;
        if (b != bg) bytes += 2;
        if (f != fg && b != bg) bytes += 1;
        fg = f;
        bg = b;
      }
      bytes += console::Cp437GlyphUtf8(cell.ch).size();
    }
  }
  return bytes;
}

void BM_TerminalTitleFullRepaint(benchmark::State& state) {
  const Screen& title = TitleScreen();
  console::Presenter presenter;
  size_t bytes = 0;
  for (auto _ : state) {
    presenter.Invalidate();
    const std::string frame = presenter.Frame(title);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["smallest"] = static_cast<double>(SmallestEncoding(title));
}
BENCHMARK(BM_TerminalTitleFullRepaint);

void BM_TerminalOneCellChange(benchmark::State& state) {
  Screen screen = TitleScreen();
  console::Presenter presenter;
  (void)presenter.Frame(screen);
  size_t bytes = 0;
  char ch = 'A';
  for (auto _ : state) {
    screen.MoveCursor(12, 40);
    screen.Write(std::string(1, ch));
    ch = ch == 'A' ? 'B' : 'A';
    const std::string frame = presenter.Frame(screen);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalOneCellChange);

// One console step with nothing typed and nothing changed: the cost the tester pays per
// operation on top of its own work.
void BM_TerminalStep(benchmark::State& state) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  {
    console::TerminalModes modes(slave, slave);
    console::TerminalBackend backend(slave, slave, modes);
    Screen screen;
    console::KeyQueue keys;
    backend.Step(screen, keys);
    for (auto _ : state) backend.Step(screen, keys);
  }
  ::close(slave);
  ::close(master);
}
BENCHMARK(BM_TerminalStep);

}  // namespace
