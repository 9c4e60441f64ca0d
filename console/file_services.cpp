// The one output file: created, written and committed through a replacing file, so an
// existing file is replaced only once the new one is complete.
#include "console/console.hpp"

#include <cstring>
#include <string>

#include "console/console_state.hpp"
#include "console/quote.hpp"

namespace console {
namespace {

// Returns only on success, so callers need no error path. The screen gets the general message,
// while fileFailure keeps the full path and, when there is one, the system's reason.
void CheckFile(FileError error) {
  if (error == FileError::None) return;
  ConsoleState& s = State();
  std::string path = s.setup.directoryName;
  if (!path.empty() && path.back() != '/') path += '/';
  path += s.fileName;
  const int reason = s.file.SystemError();
  s.fileFailure = "cannot write " + QuoteName(path) + ": " +
                  (reason != 0 ? std::strerror(reason) : FileErrorMessage(error));
  FatalError(FileErrorMessage(error));
}

}  // namespace

void CreateFile(std::string_view name) {
  Step();
  ConsoleState& s = State();
  if (s.file.IsOpen()) FatalError("File already open");
  // Set before Create, because CheckFile puts this name into the failure text.
  s.fileName = name;
  CheckFile(s.file.Create(s.setup.directoryFd, name));
}

void FileWriteText(std::string_view bytes) {
  Step();
  ConsoleState& s = State();
  if (!s.file.IsOpen()) FatalError("Bad file number");
  CheckFile(s.file.Write(bytes));
}

void FileWriteLine(std::string_view bytes) {
  Step();
  ConsoleState& s = State();
  if (!s.file.IsOpen()) FatalError("Bad file number");
  std::string line(bytes);
  line += "\r\n";
  CheckFile(s.file.Write(line));
}

void CloseFile() {
  Step();
  ConsoleState& s = State();
  // Closing with nothing open is harmless, whereas writing then is fatal.
  if (!s.file.IsOpen()) return;
  const bool inPlace = s.file.InPlace();
  // A failed commit does not return from CheckFile, so fileWritten and writtenInPlace change only
  // once the file is in place.
  CheckFile(s.file.Commit());
  s.fileWritten = PathInDirectory(s.setup.directoryFd, s.setup.directoryName, s.fileName);
  s.writtenInPlace = inPlace;
}

}  // namespace console
