#include "console/web/web_run.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/run.hpp"
#include "console/system.hpp"
#include "console/web/gamepad_sticks.hpp"
#include "console/web/web_backend.hpp"
#include "console/web/web_keyboard.hpp"
#include "console/window/key_positions.hpp"

// The bodies are JavaScript, which the formatter would break.
// clang-format off
// Up to `maxPads` connected pads into `out`, six numbers each: the pad's index, its number of
// axes, then its first four axes (NaN where it has fewer). Returns how many.
EM_JS(int, varn_read_pads, (double* out, int maxPads), {
  const pads = varnPage.readPads().slice(0, maxPads);
  pads.forEach((pad, i) => {
    const at = (out >> 3) + i * 6;
    HEAPF64[at] = pad.index;
    HEAPF64[at + 1] = pad.axes.length;
    for (let axis = 0; axis < 4; ++axis)
      HEAPF64[at + 2 + axis] = axis < pad.axes.length ? pad.axes[axis] : NaN;
  });
  return pads.length;
});
// The file `name` in the current directory is whole (renamed into place).
EM_JS(void, varn_file_written, (const char* name), { varnPage.fileWritten(UTF8ToString(name)); });
// The run has ended: its status and, for a fatal error, the message line.
EM_JS(void, varn_run_ended, (int status, const char* message),
      { varnPage.runEnded(status, UTF8ToString(message)); });
// clang-format on

namespace console {
namespace {

// The real file calls on the browser's memory file system, telling the page when the
// replacing rename has made the output file whole.
class PageSystem final : public PosixSystem {
 public:
  int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) override {
    const int result = PosixSystem::RenameAt(oldDirFd, oldPath, newDirFd, newPath);
    if (result == 0) varn_file_written(newPath);
    return result;
  }
};

std::vector<PadReading> ReadPads() {
  constexpr int kMaxPads = 8;
  double raw[kMaxPads * 6];
  const int count = std::min(varn_read_pads(raw, kMaxPads), kMaxPads);
  std::vector<PadReading> pads;
  for (int i = 0; i < count; ++i) {
    const double* pad = raw + i * 6;
    PadReading reading;
    reading.index = static_cast<int>(pad[0]);
    for (size_t axis = 0; axis < 4; ++axis)
      if (!std::isnan(pad[2 + axis])) reading.axes[axis] = pad[2 + axis];
    pads.push_back(reading);
  }
  return pads;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* varn_taken_codes() {
  static const std::string codes = [] {
    std::string all;
    for (int i = 0; i < ScancodeRowCount(); ++i) {
      const std::string_view code = ScancodeRowAt(i).code;
      if (PageTakesKey(code)) all.append(all.empty() ? "" : " ").append(code);
    }
    return all;
  }();
  return codes.c_str();
}

int RunOnWeb(const WebProgram& program) {
  WebBackend backend;
  GamepadSticks sticks(ReadPads);
  PageSystem system;
  RunSetup setup;
  setup.backend = &backend;
  setup.sticks = program.sticks ? &sticks : nullptr;
  setup.programName = program.name;
  setup.system = &system;
  const RunOutcome outcome = RunProgram(setup, program.program);
  std::string message = outcome.fatalMessage;
  if (!outcome.fileFailure.empty()) message = outcome.fileFailure;
  varn_run_ended(outcome.status, message.c_str());
  return outcome.status;
}

}  // namespace console
