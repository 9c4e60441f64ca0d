/*
 * Turns an 80x25 screen into fixture text and back, and compares two screens cell by cell for the
 * tests. A ScreenImage is the common form: it is copied from a live screen, written out by
 * FormatFixture and rebuilt by ParseFixture. MatchesFixture ties these together: it reads and
 * parses the named file, then either rewrites it from the actual screen or hands both images to
 * DiffImages and reports what comes back. The writer and the parser have to change together, since
 * a fixture written by one is later read by the other.
 */
#include "tests/support/screen_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "console/cp437.hpp"

namespace varn::testing {

using console::Cell;
using console::kColumns;
using console::kRows;

namespace {

// Indexed by colour number, so entry 15 is bright white. The names go into the legend for the
// reader alone; ParseFixture stops at the numbers before them.
const char* const kColourNames[16] = {"black",     "blue",          "green",       "cyan",
                                      "red",       "magenta",       "brown",       "white",
                                      "grey",      "light blue",    "light green", "light cyan",
                                      "light red", "light magenta", "yellow",      "bright white"};

// Codes the generator prefers, so the common pairs read the same in every fixture.
struct PreferredCode {
  char code;
  int foreground;
  int background;
};
// None of these codes occurs among the spare ones below, and that must stay so when a pair is
// added: with one code for two pairs, the parsed legend would keep only the later pair.
constexpr PreferredCode kPreferred[] = {
    {'.', 15, 1}, {'y', 14, 1}, {'g', 10, 1}, {'R', 15, 4}, {'p', 0, 6},
    {'w', 1, 7},  {'c', 15, 3}, {'_', 7, 0},  {'r', 14, 4},
};
// Never '#' (a legend line would read as a comment) nor '|' (the row bars).
constexpr std::string_view kSpareCodes =
    "abdefhijklmnoqstuvxzABCDEFGHIJKLMNOPQSTUVWXYZ0123456789!\"$%&'()*+,-/:;<=>?@[\\]^`{}~";

// Foreground first, in the form ParseFixture reads back: bright white on blue gives "15 on 1".
std::string PairText(uint8_t attr) {
  return std::to_string(console::Foreground(attr)) + " on " +
         std::to_string(console::Background(attr));
}

std::string GlyphText(uint8_t ch) { return std::string(console::Cp437GlyphUtf8(ch)); }

// "'A' (0x41) 15 on 1": the byte as well, since some glyphs look alike.
std::string CellDescription(const Cell& cell) {
  static const char* const kHex = "0123456789ABCDEF";
  // The high four bits pick the first digit and the low four the second, so 0x41 gives '4' and
  // then '1'.
  return "'" + GlyphText(cell.ch) + "' (0x" + kHex[cell.ch >> 4] + kHex[cell.ch & 15] + ") " +
         PairText(cell.attr);
}

// Blank lines are kept, so that an index plus one is the line number in the file, but a final
// newline adds no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The text between the two bars of a row line.
bool RowBody(const std::string& line, std::string& body) {
  // A lone '|' would pass as both bars, hence the length check. Only the outer two are stripped,
  // so a '|' drawn on the screen stays in the body.
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return false;
  body = line.substr(1, line.size() - 2);
  return true;
}

std::string FixturePath(const std::string& name) {
  return std::string(VARN_FIXTURES) + "/" + name + ".screen";
}

}  // namespace

// Takes a snapshot, so later writes to the screen do not change what is compared.
ScreenImage ScreenImage::Of(const console::Screen& screen) {
  ScreenImage image;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      image.At(row, column) = screen.At(row, column);
  image.cursorRow = screen.CursorRow();
  image.cursorColumn = screen.CursorColumn();
  image.attribute = screen.Attribute();
  return image;
}

Cell& ScreenImage::At(int row, int column) {
  // Rows and columns count from 1 and the cells lie row by row: (1, 1) is index 0, (2, 1) is 80
  // and (25, 80) is 1999. Callers must stay within 1..kRows and 1..kColumns.
  return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
}
const Cell& ScreenImage::At(int row, int column) const {
  return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
}

std::string FormatFixture(const ScreenImage& image, const std::vector<std::string>& comments) {
  // Codes in order of first use: preferred ones where they fit, spare ones otherwise.
  std::map<uint8_t, char> codes;
  // The map sorts by attribute, so the order of first use is kept separately for the legend.
  std::vector<uint8_t> order;
  size_t spare = 0;
  for (const Cell& cell : image.cells) {
    if (codes.count(cell.attr)) continue;
    char code = 0;
    // At most one entry matches, as the preferred pairs all differ; 0 remains as the mark for no
    // match.
    for (const PreferredCode& p : kPreferred)
      if (console::MakeAttribute(p.foreground, p.background) == cell.attr) code = p.code;
    if (code == 0) {
      if (spare == kSpareCodes.size())
        throw std::runtime_error("too many colour pairs for a fixture");
      // Spare codes are handed out in turn: the first pair without a preferred code gets 'a', the
      // next 'b', the third 'd'.
      code = kSpareCodes[spare++];
    }
    codes[cell.attr] = code;
    order.push_back(cell.attr);
  }

  std::ostringstream out;
  for (const std::string& c : comments) out << "# " << c << "\n";
  out << "cursor " << image.cursorRow << " " << image.cursorColumn << "\n";
  // Left out when the colours are unknown; the parser then leaves the attribute empty, and
  // DiffImages skips that check.
  if (image.attribute) out << "colours " << PairText(*image.attribute) << "\n";
  out << "glyphs\n";
  for (int row = 1; row <= kRows; ++row) {
    out << '|';
    for (int column = 1; column <= kColumns; ++column) out << GlyphText(image.At(row, column).ch);
    out << "|\n";
  }
  out << "colours\n";
  for (int row = 1; row <= kRows; ++row) {
    out << '|';
    // The first loop has met the attribute of every cell, so this lookup finds a code and inserts
    // nothing.
    for (int column = 1; column <= kColumns; ++column) out << codes[image.At(row, column).attr];
    out << "|\n";
  }
  out << "legend\n";
  for (uint8_t attr : order)
    out << codes[attr] << ' ' << PairText(attr) << "  " << kColourNames[console::Foreground(attr)]
        << " on " << kColourNames[console::Background(attr)] << "\n";
  return out.str();
}

std::optional<ScreenImage> ParseFixture(std::string_view text, std::string* error,
                                        std::vector<std::string>* comments) {
  ScreenImage image;
  auto fail = [&](size_t lineNo, const std::string& why) -> std::optional<ScreenImage> {
    if (error) *error = "line " + std::to_string(lineNo + 1) + ": " + why;
    return std::nullopt;
  };
  const std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> glyphRows, codeRows;
  std::map<char, uint8_t> legend;
  // The headings move this on, and it decides how the lines after them are read. Rows are only
  // collected in this pass, because the legend that explains their codes comes last.
  enum { kHeader, kGlyphs, kCodes, kLegend } section = kHeader;
  bool haveCursor = false;
  // Blank and comment lines may stand between the rows, so a row's number does not give its place
  // in the file. Entry i is the line index of codeRows[i], kept for error messages.
  std::vector<size_t> codeLineNumbers;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty()) continue;
    // Row lines start with '|', so a '#' in the first screen column is not taken for a comment.
    // Dropping two characters removes the "# " that FormatFixture puts in front.
    if (line[0] == '#') {
      if (comments) comments->push_back(line.size() > 2 ? line.substr(2) : "");
      continue;
    }
    if (line == "glyphs") {
      section = kGlyphs;
      continue;
    }
    // The word has two uses: followed by a pair in the header it gives the colours in force, alone
    // after the glyphs it opens the colour rows.
    if (line == "colours" && section == kGlyphs) {
      section = kCodes;
      continue;
    }
    if (line == "legend") {
      section = kLegend;
      continue;
    }
    std::istringstream in(line);
    std::string word;
    if (section == kHeader) {
      in >> word;
      if (word == "cursor") {
        if (!(in >> image.cursorRow >> image.cursorColumn)) return fail(n, "bad cursor line");
        haveCursor = true;
      } else if (word == "colours") {
        int fg = 0, bg = 0;
        std::string on;
        if (!(in >> fg >> on >> bg) || on != "on") return fail(n, "bad colours line");
        image.attribute = console::MakeAttribute(fg, bg);
      } else {
        return fail(n, "unknown header line");
      }
    } else if (section == kGlyphs || section == kCodes) {
      std::string body;
      if (!RowBody(line, body)) return fail(n, "a row must stand between two '|'");
      (section == kGlyphs ? glyphRows : codeRows).push_back(body);
      if (section == kCodes) codeLineNumbers.push_back(n);
    } else {
      char code = line[0];
      int fg = 0, bg = 0;
      std::string on;
      // Takes the code off as one raw character, because it may be a digit: in "1 15 on 4" the
      // number read would otherwise take 1 as the foreground.
      in.get();
      if (!(in >> fg >> on >> bg) || on != "on") return fail(n, "bad legend line");
      legend[code] = console::MakeAttribute(fg, bg);
    }
  }
  if (!haveCursor) return fail(0, "no cursor line");
  // Must come before the loop below, which indexes both lists by row.
  if (glyphRows.size() != kRows || codeRows.size() != kRows)
    return fail(0, "need 25 glyph rows and 25 colour rows");

  for (int row = 1; row <= kRows; ++row) {
    const std::string& glyphs = glyphRows[static_cast<size_t>(row - 1)];
    size_t i = 0;
    int column = 1;
    while (i < glyphs.size()) {
      // Decoding moves i past a whole glyph, which may be several bytes long, so the byte index
      // and the column advance separately.
      const char32_t cp = console::DecodeUtf8(glyphs, i);
      if (cp == console::kReplacementCharacter)
        return fail(0, "glyph row " + std::to_string(row) + ": bad UTF-8");
      const auto byte = console::Cp437ByteShowing(cp);
      if (!byte) return fail(0, "glyph row " + std::to_string(row) + ": not a code page 437 glyph");
      if (column > kColumns) break;
      image.At(row, column++).ch = *byte;
    }
    if (column != kColumns + 1 || i != glyphs.size())
      return fail(0, "glyph row " + std::to_string(row) + " is not 80 glyphs wide");
    const std::string& codes = codeRows[static_cast<size_t>(row - 1)];
    // Codes are single bytes, unlike the glyphs, so here the byte length is the width.
    if (codes.size() != kColumns)
      return fail(codeLineNumbers[static_cast<size_t>(row - 1)], "colour row is not 80 codes wide");
    for (int c = 1; c <= kColumns; ++c) {
      const auto attr = legend.find(codes[static_cast<size_t>(c - 1)]);
      if (attr == legend.end())
        return fail(
            codeLineNumbers[static_cast<size_t>(row - 1)],
            std::string("code '") + codes[static_cast<size_t>(c - 1)] + "' is not in the legend");
      image.At(row, c).attr = attr->second;
    }
  }
  return image;
}

std::vector<std::string> DiffImages(const ScreenImage& expected, const ScreenImage& actual) {
  std::vector<std::string> diffs;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& e = expected.At(row, column);
      const Cell& a = actual.At(row, column);
      if (e == a) continue;
      diffs.push_back("row " + std::to_string(row) + " col " + std::to_string(column) +
                      ": expected " + CellDescription(e) + ", actual " + CellDescription(a));
    }
  if (expected.cursorRow != actual.cursorRow || expected.cursorColumn != actual.cursorColumn)
    diffs.push_back("cursor: expected " + std::to_string(expected.cursorRow) + ", " +
                    std::to_string(expected.cursorColumn) + ", actual " +
                    std::to_string(actual.cursorRow) + ", " + std::to_string(actual.cursorColumn));
  if (expected.attribute && actual.attribute && *expected.attribute != *actual.attribute)
    diffs.push_back("colours in force: expected " + PairText(*expected.attribute) + ", actual " +
                    PairText(*actual.attribute));
  return diffs;
}

::testing::AssertionResult MatchesFixture(const ScreenImage& actual, const std::string& name) {
  const std::string path = FixturePath(name);
  std::string text;
  {
    // The stream closes with this block, before an update opens the same path for writing.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream buffer;
      buffer << in.rdbuf();
      text = buffer.str();
    }
  }
  std::string error;
  std::vector<std::string> comments;
  // Parsed even when the file is about to be rewritten, since its comments are carried over. A
  // missing file and an empty one both leave the text empty and skip the parse.
  std::optional<ScreenImage> expected =
      text.empty() ? std::nullopt : ParseFixture(text, &error, &comments);

  const char* update = std::getenv("VARN_UPDATE_FIXTURES");
  if (update != nullptr && std::string_view(update) == "1") {
    // A new fixture gets its own name as its comment.
    if (comments.empty()) comments.push_back(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << FormatFixture(actual, comments);
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  // Tested before the parse result, which is empty in this case too but has no error text to show.
  if (text.empty())
    return ::testing::AssertionFailure()
           << "no fixture " << path << " (run with VARN_UPDATE_FIXTURES=1 to write it)";
  if (!expected) return ::testing::AssertionFailure() << path << ": " << error;

  const std::vector<std::string> diffs = DiffImages(*expected, actual);
  if (diffs.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << name << ": " << diffs.size() << " difference(s)\n";
  // Limits the listing: if all 2000 cells differ and nothing else does, 200 are shown and "1800
  // more" is reported.
  constexpr size_t kShown = 200;
  for (size_t i = 0; i < diffs.size() && i < kShown; ++i) failure << "  " << diffs[i] << "\n";
  if (diffs.size() > kShown) failure << "  ... and " << diffs.size() - kShown << " more\n";
  failure << "actual screen:\n";
  for (int row = 1; row <= kRows; ++row) {
    failure << '|';
    for (int column = 1; column <= kColumns; ++column)
      failure << GlyphText(actual.At(row, column).ch);
    failure << "|\n";
  }
  return failure;
}

::testing::AssertionResult MatchesFixture(const console::Screen& actual, const std::string& name) {
  return MatchesFixture(ScreenImage::Of(actual), name);
}

// Both ends are included, one byte per column, so columns 1 to 3 give three bytes; a range with
// from beyond to gives an empty string.
std::string CellText(const console::Screen& screen, int row, int from, int to) {
  std::string out;
  for (int column = from; column <= to; ++column)
    out += static_cast<char>(screen.At(row, column).ch);
  return out;
}

::testing::AssertionResult ColoursAre(const console::Screen& screen, int row, int from, int to,
                                      int foreground, int background) {
  // Packing the wanted pair puts it in the form the cells store, so a wanted background of 14
  // matches cells that hold 6.
  const uint8_t want = console::MakeAttribute(foreground, background);
  for (int column = from; column <= to; ++column)
    if (screen.At(row, column).attr != want)
      return ::testing::AssertionFailure()
             << "row " << row << " col " << column << ": " << PairText(screen.At(row, column).attr)
             << ", expected " << PairText(want);
  return ::testing::AssertionSuccess();
}

}  // namespace varn::testing
