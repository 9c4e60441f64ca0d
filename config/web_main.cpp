// varncfg in a browser page: the full-screen run, from the built-in keys or from a file the
// page was given (the counterpart of --edit), whose listing the page shows beside the screen
// (the counterpart of --show --raw). The file goes to the page when it is whole.
#include <emscripten.h>

#include <optional>
#include <string>
#include <string_view>

#include "config/config_listing.hpp"
#include "config/config_record.hpp"
#include "config/varncfg.hpp"
#include "console/web/web_run.hpp"

namespace {

std::optional<varncfg::AssignmentSlotTable> loaded;
std::string text;  // what the last load said

}  // namespace

extern "C" {

// Takes a file's first bytes (one past the record tells a longer file, as --show reads it).
// 1 when they are a configuration: its listing is then in varncfg_text(), and the next run
// starts from its keys. 0 when not: the refusal --show gives is in varncfg_text(), and the
// runs go on from the keys they had.
EMSCRIPTEN_KEEPALIVE int varncfg_load(const char* name, const char* bytes, int size) {
  const std::string_view head(bytes, static_cast<size_t>(size));
  const varncfg::DecodedRecord decoded =
      varncfg::DecodeConfigRecord(head.substr(0, varncfg::kRecordSize + 1));
  if (decoded.error) {
    text = varncfg::NotAConfigFile(name, decoded.error);
    return 0;
  }
  loaded = decoded.slots;
  text = varncfg::ListConfigRecord(decoded.slots) + "bytes: " + varncfg::HexLine(head) + "\n";
  return 1;
}

// A file the page could not read: the refusal --show gives, in varncfg_text().
EMSCRIPTEN_KEEPALIVE void varncfg_unreadable(const char* name, const char* reason) {
  text = varncfg::CannotReadFile(name, reason);
}

EMSCRIPTEN_KEEPALIVE const char* varncfg_text() { return text.c_str(); }

EMSCRIPTEN_KEEPALIVE void varncfg_forget() {
  loaded.reset();
  text.clear();
}

// One whole run; returns its exit status when it has ended.
EMSCRIPTEN_KEEPALIVE int varncfg_run() {
  console::WebProgram program{"VARNCFG", varncfg::RunVarncfg};
  if (loaded) program.program = [start = *loaded] { varncfg::RunVarncfgFrom(start); };
  return console::RunOnWeb(program);
}

}  // extern "C"
