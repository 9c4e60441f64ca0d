// Writes varncfg's title screen as a C table, for the ncurses peer of the terminal bench:
//   title_cells OUTPUT.h
#include <cstdio>
#include <string>

#include "config/varncfg.hpp"
#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "console/testing/scripted.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: title_cells OUTPUT.h\n", stderr);
    return 2;
  }
  // The script is left empty, so the screen is the one the run ends on with no scripted input.
  const console::Screen screen =
      console::testing::RunScripted(varncfg::RunVarncfg, console::testing::Script()).outcome.screen;
  // The 25 by 80 is literal text, so it has to agree with kRows and kColumns, which bound the
  // loops below.
  std::string out =
      "/* varncfg's title screen, made by title_cells: a cell's glyph in UTF-8, its VGA\n"
      "   foreground and background. */\n"
      "static const struct { const char* glyph; unsigned char fg, bg; } kTitle[25][80] = {\n";
  // Screen counts from 1 and the C table from 0: At(1, 1) becomes kTitle[0][0].
  for (int row = 1; row <= console::kRows; ++row) {
    out += "  {";
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = screen.At(row, column);
      std::string glyph;
      for (const char c : console::Cp437GlyphUtf8(cell.ch)) {
        char escaped[8];
        // The cast stops a byte such as 0xE2 from being sign-extended into eight digits. An escape
        // takes four characters and the terminator, and is followed by a backslash or quote, which
        // ends it in C.
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
        glyph += escaped;
      }
      out += "{\"" + glyph + "\"," + std::to_string(console::Foreground(cell.attr)) + "," +
             std::to_string(console::Background(cell.attr)) + "},";
    }
    out += "},\n";
  }
  out += "};\n";
  FILE* file = std::fopen(argv[1], "w");
  // Output is buffered, so a write error may show only at fclose.
  if (file == nullptr || std::fputs(out.c_str(), file) < 0 || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
