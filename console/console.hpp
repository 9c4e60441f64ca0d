// The console services both programs are written against: the 80x25 colour text screen,
// the keyboard as the PC BIOS keeps it, the game-port sticks and one output file.
//
// Rows and columns count from 1. Texts are code page 437 bytes. An argument out of range
// ends the program through FatalError("Illegal function call"), as does any file failure
// (with the failure's own message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/bios_layout.hpp"

namespace console {

using Text = std::string;  // code page 437 bytes

// Screen.
void SetColours(int foreground, int background);  // each 0..15
void MoveCursor(int row, int column);             // 1..25, 1..80
void WriteText(std::string_view text);            // no line end
void WriteLine(std::string_view text);            // the text, then a line end
void WriteNumberLine(int n);                      // " 3 " or "-3 ", then a line end
void ClearScreen();

// n copies of c (0..kMaxRepeat). The bytes are the console's and stay as they are until the
// program ends.
inline constexpr int kMaxRepeat = 32767;
std::string_view RepeatChar(int n, char c);
Text ToUpper(std::string_view text);  // only a..z change

// Keyboard. PollKey never waits for a key: "" when none is waiting; one character for a key
// with a character code; character 0 then the scan code for function, cursor and editing
// keys and Alt combinations.
Text PollKey();
// "? " at the cursor, then a line typed with echo up to Enter; returns the number on it.
// Lines that are no number, or out of range, are answered with "Redo from start" or
// "Overflow" and asked again. Ctrl+C ends the program with "*Break*".
int16_t ReadIntegerLine();
// Function key n (1..10), in any shift state, never reaches PollKey from now on; when it is
// pressed, `action` runs before the program's next console step.
void OnFunctionKey(int n, std::function<void()> action);

// The BIOS data area (segment 0x40), selected once; then byte reads and writes at an offset
// (the offsets and bits the programs use are named in bios_layout.hpp).
void SelectBiosDataArea();
uint8_t ReadBiosByte(int offset);  // 0..255
void WriteBiosByte(int offset, uint8_t value);

// Game port: axis 0..3 (A X, A Y, B X, B Y), 0..255; an axis without a reading keeps its
// last value (0 before any). The four are measured together: a call returns the axis from a
// measurement taken after the previous call for the same axis.
int ReadStick(int axis);

// One output file in the current directory. It replaces an existing file of that name only
// when CloseFile has written it whole; until then the old one is untouched.
void CreateFile(std::string_view name);
void FileWriteText(std::string_view bytes);
void FileWriteLine(std::string_view bytes);  // the bytes, then CR LF
void CloseFile();

// Writes "<message> in module <NAME>  at address <location>" at the cursor, waits for a key
// after "Hit any key to return to system", and ends the program with a failure status.
[[noreturn]] void FatalError(std::string_view message);
// Ends the program with this exit status.
[[noreturn]] void EndProgram(int status);

}  // namespace console
