/*
 * Exercises the replacement of a file's contents through a temporary file beside it, or in place
 * where the directory takes no new file. Tests call ReplaceWith, which runs Create, the writes and
 * Commit in that order and stops at the first error, and then look at the bytes, modes and names
 * left in a scratch directory. Three subclasses of PosixSystem stand between the replace and the
 * kernel: one makes a chosen call fail, one records the order of calls, and one refuses every new
 * file. Each must outlive the ReplacingFile built on it, so it is declared first. Between them the
 * tests hold to one rule: after a failure the old file is as it was, and no temporary remains.
 */
#include "console/replace_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace console {
namespace {

namespace fs = std::filesystem;

// 37 bytes against the 15 of kNew, so a replace that overwrote without cutting the file would
// leave 22 old bytes behind and fail the comparison.
const std::string kOld = "an older, longer configuration file\r\n";
// 15 bytes: ReplaceWith sends the first 12 one at a time and the last 3 together, 13 writes in
// all. The occurrence numbers and the sizes expected in the tables below depend on this length.
const std::string kNew = "\x84\x80\x89\x80\x86\x84\x87\x84\x85\x84\xB1\xC6\x03\r\n";
constexpr const char* kName = "VARN_FAL.CFG";

// A file that cannot be opened gives nullopt, not an empty string, so a comparison with the
// expected bytes fails when the file is gone, even if the expected bytes were empty.
std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or cuts an existing one to nothing first. The stream is a temporary that ends
// with the statement, so the bytes are flushed and the file closed before a test goes on.
void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted because directory iteration has no fixed order. It lists one level only and leaves out
// the dot entries, so a forgotten temporary file shows up as an extra name.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the set-id and sticky bits as well as the permissions and drops the file type. A symlink
// is followed, so the mode is that of the file it leads to.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A fresh directory, held open as the base the replace works against.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the unique name over the six X characters, so it needs a buffer it may
    // change.
    std::string tmpl = (fs::temp_directory_path() / "replace_file_XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~ScratchDir() {
    ::close(fd_);
    std::error_code ignored;
    // A test may leave the directory at 0555, and nothing could be removed from it then. The
    // owner's rights are added back first; errors go to the ignored code, because a destructor
    // must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  fs::path path_;
  int fd_ = -1;
};

// Writes the way the console does: twelve single bytes, then the tolerance with its line end.
FileError ReplaceWith(ReplacingFile& file, int dirFd, const char* name, const std::string& bytes) {
  // Each step runs only while the one before gave None, so a failed write is never followed by
  // Commit. Abandon is not called here either: the tests expect the file to be closed by the
  // failure itself.
  FileError error = file.Create(dirFd, name);
  for (size_t i = 0; error == FileError::None && i < 12 && i < bytes.size(); ++i) {
    error = file.Write(bytes.substr(i, 1));
  }
  // With 12 bytes or fewer there is no tail and no thirteenth write. With kNew the tail is 3
  // bytes.
  if (error == FileError::None && bytes.size() > 12) error = file.Write(bytes.substr(12));
  if (error == FileError::None) error = file.Commit();
  return error;
}

// The umask belongs to the whole process, so it is put back on leaving the scope, also when an
// ASSERT returns early. Otherwise one test's mask would change the modes seen by the next.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskScope() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// The real system calls, with one chosen call made to fail.
class FaultySystem final : public PosixSystem {
 public:
  enum class Call {
    OpenDir,
    OpenTemp,
    Write,
    Fsync,
    DirFsync,
    Fchmod,
    Close,
    Rename,
    Stat,
    Access
  };
  // Negative, so it cannot be mistaken for an errno value. A write that returns 0 is no error to
  // the system, so errno is 0 as well, and the replace has to find its own reason.
  static constexpr int kWriteNothing = -1;  // as `err`: the write returns 0

  Call call = Call::Write;
  // Counts only calls of the chosen kind. With Write and 3, the first two writes pass, the third
  // fails, and the fourth, which may be the retry of the third, passes again.
  int occurrence = 0;  // 1-based; 0 = never fail
  int err = 0;
  bool oneByteWrites = false;

  int OpenAt(int dirFd, const char* path, int flags, mode_t mode) override {
    // The flags tell the two kinds of open apart: O_CREAT means the temporary file, and an open
    // without it counts as OpenDir.
    if (Fails((flags & O_CREAT) ? Call::OpenTemp : Call::OpenDir)) return -1;
    const int fd = PosixSystem::OpenAt(dirFd, path, flags, mode);
    // Remembered so that Fsync and Close can tell the directory from the file. When the old file
    // is written in place, its open also lands here; that does no harm in those rows, since they
    // count OpenTemp only.
    if (!(flags & O_CREAT)) dirFd_ = fd;
    return fd;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (Fails(Call::Write)) return err == kWriteNothing ? 0 : -1;
    // A short write is legal for the system, and the caller must go on with the rest. The min
    // keeps a size of 0 at 0.
    return PosixSystem::Write(fd, data, oneByteWrites ? std::min<size_t>(size, 1) : size);
  }
  int Fsync(int fd) override {
    // A replace syncs twice, the file and then its directory, and only the descriptor shows which
    // one this is. The two are counted apart because a failed file sync is an error, while a
    // directory that does not support syncing is tolerated.
    return Fails(fd == dirFd_ ? Call::DirFsync : Call::Fsync) ? -1 : PosixSystem::Fsync(fd);
  }
  int Fchmod(int fd, mode_t mode) override {
    return Fails(Call::Fchmod) ? -1 : PosixSystem::Fchmod(fd, mode);
  }
  int Close(int fd) override {
    // A failing close still releases the descriptor, as on Linux.
    const bool fail = fd != dirFd_ && Fails(Call::Close);
    const int rc = PosixSystem::Close(fd);
    return fail ? -1 : rc;
  }
  int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) override {
    return Fails(Call::Rename) ? -1 : PosixSystem::RenameAt(oldDirFd, oldPath, newDirFd, newPath);
  }
  int FstatAt(int dirFd, const char* path, struct stat* st, int flags) override {
    return Fails(Call::Stat) ? -1 : PosixSystem::FstatAt(dirFd, path, st, flags);
  }
  int AccessAt(int dirFd, const char* path, int mode, int flags) override {
    return Fails(Call::Access) ? -1 : PosixSystem::AccessAt(dirFd, path, mode, flags);
  }

 private:
  bool Fails(Call c) {
    // The order of the tests matters: seen_ grows only for the chosen call and only when a fault
    // is wanted. As it passes the occurrence just once, the fault happens once and a retry
    // succeeds.
    if (c != call || occurrence == 0 || ++seen_ != occurrence) return false;
    errno = err == kWriteNothing ? 0 : err;
    return true;
  }
  // Neither a real descriptor nor the -1 of a failed open, so before the directory is open no
  // descriptor is taken for it.
  int dirFd_ = -2;
  int seen_ = 0;
};

// Each row makes one call fail and checks four things: the error returned, the errno kept for the
// message, the bytes under the name, and that nothing else lies in the directory. Interruptions
// and unsupported syncs or checks must still end in a full replace.
TEST(ReplacingFile, FailingCallsLeaveTheOldFileAndNoTemporary) {
  using Call = FaultySystem::Call;
  // The occurrence picks the byte where a write fails. In "short writes then ENOSPC" every call
  // moves one byte: calls 1 to 12 take the single bytes, 13 the first byte of the tail, and 14
  // fails with two bytes to go. In "write EFBIG" nothing is split, so 13 is the whole tail.
  struct Row {
    const char* name;
    Call call;
    int occurrence;
    int err;
    bool oneByteWrites;
    FileError expected;
  } rows[] = {
      {"no fault", Call::Write, 0, 0, false, FileError::None},
      {"short writes complete", Call::Write, 0, 0, true, FileError::None},
      {"interrupted write retried", Call::Write, 3, EINTR, false, FileError::None},
      {"interrupted sync retried", Call::Fsync, 1, EINTR, false, FileError::None},
      {"interrupted close is closed", Call::Close, 1, EINTR, false, FileError::None},
      {"directory sync unsupported", Call::DirFsync, 1, EINVAL, false, FileError::None},
      {"stat of target ENOTDIR", Call::Stat, 1, ENOTDIR, false, FileError::PathNotFound},
      {"stat of target EIO", Call::Stat, 1, EIO, false, FileError::DeviceIoError},
      {"directory vanished", Call::OpenDir, 1, ENOENT, false, FileError::PathNotFound},
      // The old file may be written: it is, in place.
      {"temporary EACCES", Call::OpenTemp, 1, EACCES, false, FileError::None},
      {"temporary EROFS", Call::OpenTemp, 1, EROFS, false, FileError::None},
      {"temporary ENOSPC", Call::OpenTemp, 1, ENOSPC, false, FileError::DiskFull},
      {"temporary name taken is retried", Call::OpenTemp, 1, EEXIST, false, FileError::None},
      {"mode EPERM", Call::Fchmod, 1, EPERM, false, FileError::PermissionDenied},
      {"first write ENOSPC", Call::Write, 1, ENOSPC, false, FileError::DiskFull},
      {"short writes then ENOSPC", Call::Write, 14, ENOSPC, true, FileError::DiskFull},
      {"write EDQUOT", Call::Write, 5, EDQUOT, false, FileError::DiskFull},
      {"write EFBIG", Call::Write, 13, EFBIG, false, FileError::DiskFull},
      {"write moves nothing", Call::Write, 2, FaultySystem::kWriteNothing, false,
       FileError::DiskFull},
      {"write EIO", Call::Write, 1, EIO, false, FileError::DeviceIoError},
      {"sync EIO", Call::Fsync, 1, EIO, false, FileError::DeviceIoError},
      {"sync ENOSPC", Call::Fsync, 1, ENOSPC, false, FileError::DiskFull},
      {"close EIO", Call::Close, 1, EIO, false, FileError::DeviceIoError},
      {"rename EROFS", Call::Rename, 1, EROFS, false, FileError::PermissionDenied},
      {"rename EIO", Call::Rename, 1, EIO, false, FileError::DeviceIoError},
      {"interrupted rename retried", Call::Rename, 1, EINTR, false, FileError::None},
      {"interrupted create retried", Call::OpenTemp, 1, EINTR, false, FileError::None},
      {"interrupted mode change retried", Call::Fchmod, 1, EINTR, false, FileError::None},
      // The old file is never written, but one we may not write is not ours to replace.
      {"target not writable", Call::Access, 1, EACCES, false, FileError::PathFileAccess},
      {"target immutable", Call::Access, 1, EPERM, false, FileError::PathFileAccess},
      {"write check unsupported", Call::Access, 1, ENOSYS, false, FileError::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    WriteWhole(dir.path() / kName, kOld);
    FaultySystem faulty;
    faulty.call = row.call;
    faulty.occurrence = row.occurrence;
    faulty.err = row.err;
    faulty.oneByteWrites = row.oneByteWrites;
    {
      // The block ends the file's life before the directory is looked at, so what its destructor
      // removes is included in the check.
      ReplacingFile file(faulty);
      EXPECT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), row.expected);
      EXPECT_FALSE(file.IsOpen());
      if (row.expected != FileError::None) {
        // A write that moved nothing left errno at 0, which would make an empty reason, so ENOSPC
        // is expected in its place. In the other failing rows the injected errno must come
        // through, not one set by the cleanup afterwards.
        EXPECT_EQ(file.SystemError(), row.err == FaultySystem::kWriteNothing ? ENOSPC : row.err)
            << "the reason a message gives";
      }
    }
    const bool replaced = row.expected == FileError::None;
    // Rows that expect None hold the new bytes whether they came by rename or, for EACCES and
    // EROFS on the temporary, by writing in place.
    EXPECT_EQ(ReadWhole(dir.path() / kName), replaced ? kNew : kOld);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});
  }
}

TEST(ReplacingFile, ALongerOldFileIsReplacedWhole) {
  ScratchDir dir;
  WriteWhole(dir.path() / kName, std::string(4096, 'x'));
  ReplacingFile file;
  ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
  EXPECT_EQ(ReadWhole(dir.path() / kName), kNew);
  // 12 single bytes and a tail of 3; nothing of the 4096 old ones is left.
  EXPECT_EQ(fs::file_size(dir.path() / kName), 15u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});
}

// Covers both ways to drop a file: first the destructor at the end of the block, then an explicit
// Abandon.
TEST(ReplacingFile, AnUncommittedFileReplacesNothing) {
  ScratchDir dir;
  WriteWhole(dir.path() / kName, kOld);
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(dir.fd(), kName), FileError::None);
    ASSERT_EQ(file.Write(kNew), FileError::None);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(Names(dir.path()).size(), 2u);  // the temporary file sits beside the target
  }
  EXPECT_EQ(ReadWhole(dir.path() / kName), kOld);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});

  ReplacingFile file;
  ASSERT_EQ(file.Create(dir.fd(), kName), FileError::None);
  file.Abandon();
  EXPECT_FALSE(file.IsOpen());
  // After Abandon there is no file to write to, and Write reports an error instead of starting a
  // new one.
  EXPECT_EQ(file.Write(kNew), FileError::DeviceIoError);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});
}

// An end that runs no destructor (the display's library ending the process, an exit) still
// removes the temporary file under way, and only the process's own: a forked child's exit
// leaves its parent's.
TEST(ReplacingFile, AnAbruptEndRemovesTheTemporaryFileOfItsOwnProcessOnly) {
  ScratchDir dir;
  WriteWhole(dir.path() / kName, kOld);
  ReplacingFile file;
  ASSERT_EQ(file.Create(dir.fd(), kName), FileError::None);
  ASSERT_EQ(file.Write(kNew), FileError::None);
  std::fflush(nullptr);  // nothing buffered for the child to print again
  const pid_t child = ::fork();
  // std::exit runs the handlers registered for the exit but does not unwind the stack. The child's
  // copies of dir and file are therefore not destroyed, and only the exit's own removal could
  // touch the parent's temporary file.
  if (child == 0) std::exit(0);  // runs the exit's removal in the child
  int status = 0;
  // Waits until the child's exit is over; counting the names earlier could pass before the removal
  // had its chance to run.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Names(dir.path()).size(), 2u);

  // The same removal called in the process that made the file: here the temporary goes, although
  // file is still open, and the old file stays.
  RemovePendingTemporaryFiles();
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});
  EXPECT_EQ(ReadWhole(dir.path() / kName), kOld);
}

// A new file asks for 0644 and the umask takes bits away: 0644 without 077 is 0600, while a mask
// of 0 shows that no more than 0644 is asked for.
TEST(ReplacingFile, NewFileIs0644UnderTheUmask) {
  struct Case {
    mode_t umask;
    mode_t expected;
  } cases[] = {{022, 0644}, {077, 0600}, {0, 0644}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    UmaskScope scope(c.umask);
    ScratchDir dir;
    ReplacingFile file;
    ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
    EXPECT_EQ(ModeOf(dir.path() / kName), c.expected);
    EXPECT_EQ(ReadWhole(dir.path() / kName), kNew);
  }
}

TEST(ReplacingFile, AnExistingFileKeepsItsMode) {
  // With this mask, creation alone would turn 0664 into 0644. The group's write bit survives only
  // if the mode is set by a separate chmod, which the umask does not touch.
  UmaskScope scope(022);
  // Root may write a file without write permission, and replaces it too.
  for (const mode_t mode : {mode_t{0600}, mode_t{0664}, mode_t{::geteuid() == 0 ? 0400u : 0640u}}) {
    SCOPED_TRACE(mode);
    ScratchDir dir;
    WriteWhole(dir.path() / kName, kOld);
    ASSERT_EQ(::chmod((dir.path() / kName).c_str(), mode), 0);
    ReplacingFile file;
    ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
    EXPECT_EQ(ModeOf(dir.path() / kName), mode);
    EXPECT_EQ(ReadWhole(dir.path() / kName), kNew);
  }
}

// The real calls, each one recorded: what a test cannot see on the disk afterwards.
class RecordingSystem final : public PosixSystem {
 public:
  std::vector<std::string> calls;
  std::optional<mode_t> createMode;

  int OpenAt(int dirFd, const char* path, int flags, mode_t mode) override {
    const int fd = PosixSystem::OpenAt(dirFd, path, flags, mode);
    if ((flags & O_CREAT) != 0) {
      // The mode asked for, before the umask. The file on disk at the end could not show it, since
      // a later chmod may have changed it.
      createMode = mode;
      calls.push_back("create");
    } else if ((flags & O_DIRECTORY) != 0) {
      // Only an open with O_DIRECTORY counts, so a plain open of some other file is not taken for
      // the directory in Fsync.
      dirFd_ = fd;
    }
    return fd;
  }
  int Fchmod(int fd, mode_t mode) override {
    calls.push_back("chmod");
    return PosixSystem::Fchmod(fd, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    // A run of writes becomes one entry, so the 13 writes of kNew read as a single "write" and the
    // expected lists show the order of steps, not the number of pieces.
    if (calls.empty() || calls.back() != "write") calls.push_back("write");
    return PosixSystem::Write(fd, data, size);
  }
  int Fsync(int fd) override {
    calls.push_back(fd == dirFd_ ? "sync directory" : "sync file");
    return PosixSystem::Fsync(fd);
  }
  int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) override {
    calls.push_back("rename");
    return PosixSystem::RenameAt(oldDirFd, oldPath, newDirFd, newPath);
  }

 private:
  int dirFd_ = -2;
};

// The order is what protects the data. Setting the mode before the writes means the bytes are
// never there under wrong rights; syncing the file before the rename keeps the name from leading
// to unwritten data after a crash; syncing the directory last makes the rename itself last.
TEST(ReplacingFile, TheNewBytesAreOursAloneUntilTheModeIsSetAndTheRenameIsSynced) {
  // No mask, so that privacy during the write has to come from the mode given at creation and not
  // from the process's umask.
  UmaskScope scope(0);
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // the old file's mode; none: no old file
    // A new file has no "chmod": its creation mode under the umask is already the final one. Only
    // an old file's mode has to be copied over.
    std::vector<std::string> calls;
  } cases[] = {
      {"new file", std::nullopt, {"create", "write", "sync file", "rename", "sync directory"}},
      {"0600 file", 0600, {"create", "chmod", "write", "sync file", "rename", "sync directory"}},
      {"0644 file", 0644, {"create", "chmod", "write", "sync file", "rename", "sync directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.existing) {
      WriteWhole(dir.path() / kName, kOld);
      ASSERT_EQ(::chmod((dir.path() / kName).c_str(), *c.existing), 0);
    }
    RecordingSystem recording;
    ReplacingFile file(recording);
    ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
    EXPECT_EQ(recording.calls, c.calls);
    ASSERT_TRUE(recording.createMode.has_value());
    // Replacing a file: until its own mode is set, no one else may read the bytes.
    if (c.existing) {
      EXPECT_EQ(*recording.createMode & 077, 0u) << std::oct << *recording.createMode;
    }
    EXPECT_EQ(ModeOf(dir.path() / kName), c.existing.value_or(0644));
  }
}

TEST(ReplacingFile, AnotherUsersFileKeepsItsOwnerWhereWeMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ScratchDir dir;
  const auto path = dir.path() / kName;
  WriteWhole(path, kOld);
  // The owner is changed before the mode because chown clears set-id bits on Linux. The replace
  // must keep the same order on its temporary file, or 04640 would come out as 0640.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 04640), 0);  // a set-id bit survives the change of owner
  ReplacingFile file;
  ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 04640u);
  EXPECT_EQ(ReadWhole(path), kNew);
}

// The bytes must go to the file at the end of the links. Renaming over the link's own name would
// turn it into a plain file and leave the real one with its old contents.
TEST(ReplacingFile, ASymlinkKeepsPointingAndItsTargetGetsTheBytes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
    std::string finalTarget;
    bool targetExists;
  } cases[] = {
      {"relative into a subdirectory", {{kName, "sub/real.cfg"}}, "sub/real.cfg", true},
      {"chain of links",
       {{kName, "sub/hop"}, {"sub/hop", "../sub/real.cfg"}},
       "sub/real.cfg",
       true},
      {"dangling link", {{kName, "sub/new.cfg"}}, "sub/new.cfg", false},
      {"absolute link", {{kName, "@/sub/real.cfg"}}, "sub/real.cfg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::create_directory(dir.path() / "sub");
    if (c.targetExists) WriteWhole(dir.path() / c.finalTarget, kOld);
    for (const auto& [link, to] : c.links) {
      // The scratch directory's name is known only at run time, so a leading @ in the table stands
      // for it: "@/sub/real.cfg" becomes that path followed by "/sub/real.cfg". Other targets stay
      // relative and are resolved from the directory the link lies in, hence the "../sub" of the
      // second hop.
      const std::string pointee = to[0] == '@' ? dir.path().string() + to.substr(1) : to;
      fs::create_symlink(pointee, dir.path() / link);
    }
    ReplacingFile file;
    ASSERT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
    for (const auto& [link, to] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir.path() / link)) << link;
      const std::string pointee = to[0] == '@' ? dir.path().string() + to.substr(1) : to;
      EXPECT_EQ(fs::read_symlink(dir.path() / link), pointee);
    }
    EXPECT_EQ(ReadWhole(dir.path() / c.finalTarget), kNew);
    // The chain keeps its second link and the real file in sub, which makes 2; the other rows have
    // the real file only. One more would be a temporary left beside the final target.
    EXPECT_EQ(Names(dir.path() / "sub").size(), c.links.size() == 2 ? 2u : 1u);  // no temporary
  }
}

// Create itself must refuse these paths, before any byte is written. A directory on the way that
// does not exist, or is a plain file, gives PathNotFound; a directory under the target's name or a
// loop of links gives PathFileAccess.
TEST(ReplacingFile, PathsThatCannotHoldTheFile) {
  ScratchDir dir;
  WriteWhole(dir.path() / "plain", kOld);
  fs::create_directory(dir.path() / "other");
  fs::create_directory(dir.path() / "other" / kName);
  fs::create_symlink("loop2", dir.path() / "loop1");
  fs::create_symlink("loop1", dir.path() / "loop2");
  fs::create_symlink("missing/x.cfg", dir.path() / "into_missing");
  struct Case {
    const char* path;
    FileError expected;
  } cases[] = {
      {"missing/VARN_FAL.CFG", FileError::PathNotFound},
      {"plain/VARN_FAL.CFG", FileError::PathNotFound},
      {"into_missing", FileError::PathNotFound},
      {"other/VARN_FAL.CFG", FileError::PathFileAccess},
      {"loop1", FileError::PathFileAccess},
  };
  // Taken after the setup and compared after all the rows, so a temporary left at this level by
  // any of them would show.
  const auto before = Names(dir.path());
  for (const Case& c : cases) {
    ReplacingFile file;
    EXPECT_EQ(file.Create(dir.fd(), c.path), c.expected) << c.path;
    EXPECT_FALSE(file.IsOpen()) << c.path;
  }
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_TRUE(Names(dir.path() / "other" / kName).empty());
  EXPECT_EQ(ReadWhole(dir.path() / "plain"), kOld);
}

TEST(ReplacingFile, ReadOnlyDirectoryTakesNoNewFileButItsOldFileInPlace) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into read-only directories; the seam covers EACCES and EROFS";
  }
  ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  // Used for both attempts: a failed Create must leave the object ready for another one.
  ReplacingFile file;
  EXPECT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::PermissionDenied);
  EXPECT_TRUE(Names(dir.path()).empty());
  ::chmod(dir.path().c_str(), 0755);
  WriteWhole(dir.path() / kName, kOld);
  ::chmod(dir.path().c_str(), 0555);
  // Writing an existing file needs rights on the file, not on its directory, so the replace works
  // at 0555 although no temporary can be made there.
  EXPECT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), FileError::None);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadWhole(dir.path() / kName), kNew);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{kName});
}

// A directory that refuses every new file with `err`; every call on the old file recorded.
class NoNewFiles final : public PosixSystem {
 public:
  int err = EACCES;
  std::optional<int> writeError;  // the write fails with this
  std::vector<std::string> calls;

  int OpenAt(int dirFd, const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0) {
      calls.push_back("create refused");
      errno = err;
      return -1;
    }
    const int fd = PosixSystem::OpenAt(dirFd, path, flags, mode);
    // Past the O_CREAT branch, an open without O_DIRECTORY is the old file opened for writing in
    // place. Opens of the directory pass unrecorded.
    if ((flags & O_DIRECTORY) == 0) {
      calls.push_back("open");
      file_ = fd;
    }
    return fd;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    // Not merged as in RecordingSystem, and recorded with its size: "write 15" proves that the 13
    // pieces reach the old file in one call.
    calls.push_back("write " + std::to_string(size));
    if (writeError) {
      errno = *writeError;
      return -1;
    }
    return PosixSystem::Write(fd, data, size);
  }
  int Ftruncate(int fd, off_t length) override {
    calls.push_back("truncate " + std::to_string(length));
    return PosixSystem::Ftruncate(fd, length);
  }
  int Fsync(int fd) override {
    calls.push_back(fd == file_ ? "sync file" : "sync directory");
    return PosixSystem::Fsync(fd);
  }
  int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) override {
    calls.push_back("rename");
    return PosixSystem::RenameAt(oldDirFd, oldPath, newDirFd, newPath);
  }

 private:
  int file_ = -2;
};

TEST(ReplacingFile, ADirectoryThatTakesNoNewFileHasTheOldFileWrittenInPlace) {
  // The cut comes after the write. Were it first, a failed write would leave the old file empty,
  // while the failing rows expect it whole. It takes a 37-byte old file down to 15 and changes
  // nothing after a one-byte one. No directory sync follows, since no name changed.
  const std::vector<std::string> inPlace = {"create refused", "open", "write 15", "truncate 15",
                                            "sync file"};
  struct Case {
    const char* name;
    int err;
    std::optional<std::string> old;  // none: no old file; "fifo": a named pipe
    std::optional<int> writeError;
    FileError expected;
    std::vector<std::string> calls;
  } cases[] = {
      {"EACCES", EACCES, kOld, std::nullopt, FileError::None, inPlace},
      {"EPERM", EPERM, kOld, std::nullopt, FileError::None, inPlace},
      {"EROFS", EROFS, kOld, std::nullopt, FileError::None, inPlace},
      {"a shorter old file", EACCES, "x", std::nullopt, FileError::None, inPlace},
      {"no old file",
       EACCES,
       std::nullopt,
       std::nullopt,
       FileError::PermissionDenied,
       {"create refused"}},
      {"a full disk is no refusal",
       ENOSPC,
       kOld,
       std::nullopt,
       FileError::DiskFull,
       {"create refused"}},
      {"an old named pipe is not opened",
       EACCES,
       "fifo",
       std::nullopt,
       FileError::PermissionDenied,
       {"create refused"}},
      {"the write fails",
       EACCES,
       kOld,
       EIO,
       FileError::DeviceIoError,
       {"create refused", "open", "write 15"}},
      {"the write finds the disk full",
       EACCES,
       kOld,
       ENOSPC,
       FileError::DiskFull,
       {"create refused", "open", "write 15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path path = dir.path() / kName;
    // Opening a named pipe for writing can block until a reader comes, so the replace must see
    // what it is before the open. The expected calls end at the refusal.
    if (c.old == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else if (c.old) {
      WriteWhole(path, *c.old);
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    NoNewFiles system;
    system.err = c.err;
    system.writeError = c.writeError;
    {
      ReplacingFile file(system);
      EXPECT_EQ(ReplaceWith(file, dir.fd(), kName, kNew), c.expected);
      EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(system.calls, c.calls);
    if (c.expected == FileError::None) {
      EXPECT_EQ(ReadWhole(path), kNew);
      EXPECT_EQ(ModeOf(path), 0640u) << "the same file, not a new one";
    } else if (c.old && c.old != "fifo") {
      EXPECT_EQ(ReadWhole(path), c.old);
    }
    // One name if there was an old file or pipe, none otherwise: a refused replace must not create
    // the target either.
    EXPECT_EQ(Names(dir.path()).size(), c.old ? 1u : 0u);
  }
}

// Made and abandoned, as a check before the run makes it: the old file stays as it was.
TEST(ReplacingFile, AnAbandonedInPlaceFileIsUntouched) {
  ScratchDir dir;
  WriteWhole(dir.path() / kName, kOld);
  NoNewFiles system;
  ReplacingFile file(system);
  ASSERT_EQ(file.Create(dir.fd(), kName), FileError::None);
  EXPECT_TRUE(file.InPlace());
  // Accepted but held in memory, since the old file may not change before Commit. The list of
  // calls at the end has the open and no write, which shows it.
  ASSERT_EQ(file.Write(kNew), FileError::None);
  file.Abandon();
  EXPECT_FALSE(file.InPlace());
  EXPECT_EQ(ReadWhole(dir.path() / kName), kOld);
  EXPECT_EQ(system.calls, (std::vector<std::string>{"create refused", "open"}));
}

// The text a user sees for each error. None has an empty string, not a null pointer, which
// EXPECT_STREQ would tell apart.
TEST(ReplacingFile, ErrorMessages) {
  EXPECT_STREQ(FileErrorMessage(FileError::None), "");
  EXPECT_STREQ(FileErrorMessage(FileError::PathNotFound), "Path not found");
  EXPECT_STREQ(FileErrorMessage(FileError::PermissionDenied), "Permission denied");
  EXPECT_STREQ(FileErrorMessage(FileError::PathFileAccess), "Path/File access error");
  EXPECT_STREQ(FileErrorMessage(FileError::DiskFull), "Disk full");
  EXPECT_STREQ(FileErrorMessage(FileError::DeviceIoError), "Device I/O error");
}

}  // namespace
}  // namespace console
