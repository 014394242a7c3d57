/*
 * Exercises the Windows file calls over real files in a temporary folder: opening and creating,
 * sharing between handles and processes, 64-bit positions, positioned and segmented transfers,
 * attributes and deletion. The fixture turns a short name into a full Windows-style path and opens
 * it, and the tests then check results together with GetLastError, and in places the file itself
 * through the standard library. Within a test the order matters, because later steps use the
 * files, the pointer position and the open handles left by earlier ones. A handle left open with
 * share mode 0 would make the next open of that file fail.
 */
#include "platform/win/files.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/tests/helper_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ReadBytes;

class Files : public ::testing::Test {
 protected:
  // The folder comes in the host's form and the name is joined with a backslash, so calls made
  // through here also depend on separators being translated. An empty name gives the folder with a
  // trailing backslash.
  std::string Path(const std::string& name) { return dir_.path().string() + "\\" + name; }
  // Returns INVALID_HANDLE_VALUE on failure, not null. On success the caller owns the handle and
  // has to close it.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    return CreateFile(Path(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  testing_kit::TempDir dir_{"files"};
};

TEST_F(Files, FailsWithWindowsCodes) {
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the first CreateFile.
  std::ofstream(dir_ / "exists.dat") << "x";
  // A forbidden character outranks a missing file: the bad names do not exist either, yet they
  // give ERROR_BAD_PATHNAME. The check covers folders too, as bad*folder\x.dat shows.
  const struct {
    std::string name;
    DWORD error;
  } kCases[] = {
      {"missing.dat", ERROR_FILE_NOT_FOUND},     {"no-folder\\missing.dat", ERROR_PATH_NOT_FOUND},
      {"exists.dat\\x", ERROR_PATH_NOT_FOUND},  // a file where a folder should be
      {"bad<name>.dat", ERROR_BAD_PATHNAME},     {"bad|name.dat", ERROR_BAD_PATHNAME},
      {"what?.dat", ERROR_BAD_PATHNAME},         {"quote\".dat", ERROR_BAD_PATHNAME},
      {"colon:stream", ERROR_BAD_PATHNAME},      {"tab\there", ERROR_BAD_PATHNAME},
      {"bad*folder\\x.dat", ERROR_BAD_PATHNAME},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // These names are passed as they stand, without the test folder in front. The drive path
  // contains a colon but must give ERROR_PATH_NOT_FOUND, unlike colon:stream above, so a drive
  // prefix has to be told apart from a colon inside a name.
  const struct {
    const char* name;
    DWORD error;
  } kWholeNames[] = {
      {"", ERROR_PATH_NOT_FOUND},
      {"C:\\data\\run.bmp", ERROR_PATH_NOT_FOUND},  // no drives here
      {"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
      {"\\\\.\\NoSuchDevice", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : kWholeNames) {
    EXPECT_EQ(CreateFile(c.name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(Open("", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);  // the folder itself
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A name that differs from the file's only in case finds it where no exact
// match exists, as on Windows; an exact match comes first.
TEST_F(Files, NamesDifferingOnlyInCaseFindTheFile) {
  std::filesystem::create_directories(dir_ / "Palette");
  std::ofstream(dir_ / "Palette" / "~Default.pal") << "default";
  // This pair needs a case-sensitive file system underneath; otherwise the second stream would
  // overwrite the first file.
  std::ofstream(dir_ / "Both.txt") << "mixed";
  std::ofstream(dir_ / "both.txt") << "lower";
  // BOTH.TXT has no exact match and two candidates. In byte order 'B' (0x42) precedes 'b' (0x62),
  // so Both.txt wins and "mixed" is read.
  const struct {
    const char* name;
    const char* content;
  } kReads[] = {
      {"Palette\\~Default.pal", "default"},
      {"palette\\~DEFAULT.PAL", "default"},
      {"PALETTE/~default.Pal", "default"},
      {"both.txt", "lower"},
      {"Both.txt", "mixed"},
      {"BOTH.TXT", "mixed"},  // of two, the first in byte order
  };
  for (const auto& c : kReads) {
    SCOPED_TRACE(c.name);
    HANDLE file = Open(c.name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The buffer is zeroed and the read stops one byte short of its size, so the text stays
    // terminated for EXPECT_STREQ.
    char text[16] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, text, sizeof text - 1, &got, nullptr));
    EXPECT_STREQ(text, c.content);
    CloseHandle(file);
  }
  // The same file: a new one of that name is refused.
  EXPECT_EQ(Open("PALETTE\\~DEFAULT.PAL", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // A new file goes into the folder as it is named on disk.
  HANDLE made = Open("PALETTE\\New.dat", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Palette" / "New.dat"));
  // Creating the file must not have made a second folder from the caller's spelling.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PALETTE"));
  EXPECT_EQ(GetFileAttributes(Path("palette").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  // Nothing matches: the codes stay.
  EXPECT_EQ(Open("PALETTE\\gone\\x.pal", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Open("PALETTE\\gone.pal", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Takes f.dat through the dispositions in turn, each step relying on the file the one before left.
// OPEN_ALWAYS and CREATE_ALWAYS succeed either way, so the last error is the caller's only sign of
// whether the file was already there: ERROR_ALREADY_EXISTS if it was, ERROR_SUCCESS for a new one.
TEST_F(Files, CreationDispositions) {
  HANDLE file = Open("f.dat", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello", 5, &written, nullptr));
  CloseHandle(file);

  // The first handle is closed by now, so the refusal comes from the name being taken and not from
  // sharing.
  EXPECT_EQ(Open("f.dat", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  file = Open("f.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // success, but it was there
  EXPECT_EQ(GetFileSize(file, nullptr), 5u);
  CloseHandle(file);

  file = Open("f.dat", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);  // replaced and emptied
  CloseHandle(file);

  std::ofstream(dir_ / "g.dat") << "abc";
  EXPECT_EQ(Open("g.dat", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);  // needs write access
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  file = Open("g.dat", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  CloseHandle(file);
  // TRUNCATE_EXISTING empties a file but never creates one.
  EXPECT_EQ(Open("h.dat", GENERIC_WRITE, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Sharing has to agree in both directions: the new open's access must be allowed by the handles
// already there, and its own share mode must allow the access they hold. The first half shows a
// holder that shares nothing, the second a newcomer that shares nothing.
TEST_F(Files, AnExclusiveOpenRefusesAndIsRefusedBySecondOpens) {
  std::ofstream(dir_ / "frames.zev") << "data";
  HANDLE exclusive = Open("frames.zev", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("frames.zev", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Replacing it must not cut the data under the holder's feet either.
  EXPECT_EQ(Open("frames.zev", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The sharing check has to come before the truncation inside CREATE_ALWAYS; the other way round
  // the call would fail and still have emptied the file.
  EXPECT_EQ(ReadBytes(dir_ / "frames.zev"), "data");
  EXPECT_FALSE(DeleteFile(Path("frames.zev").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(exclusive);

  HANDLE shared = Open("frames.zev", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  HANDLE second = Open("frames.zev", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);  // two sharing opens live together
  // The two holders would allow this read, but share mode 0 does not tolerate the read access they
  // already have.
  EXPECT_EQ(Open("frames.zev", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(shared);
  CloseHandle(second);
  EXPECT_TRUE(DeleteFile(Path("frames.zev").c_str()));
}

// Sharing must hold across processes too. Waiting for the line "held" puts the two in order:
// without it our open could run before the helper's and succeed.
TEST_F(Files, AnotherProcessesExclusiveOpenRefusesOurs) {
  std::ofstream(dir_ / "frames.zev") << "data";
  win_testing::RunningHelper holder({"file-hold", Path("frames.zev")});
  ASSERT_EQ(holder.ReadLine(), "held");
  EXPECT_EQ(Open("frames.zev", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Once the helper has finished, the very same open must succeed.
  EXPECT_EQ(holder.Finish(), 0);
  HANDLE file = Open("frames.zev", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST_F(Files, ReadsWritesSeeksAndSizesBeyondFourGigabytes) {
  HANDLE file = Open("big.zev", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LONG high = 1;  // 4 GiB + 16: the file stays sparse
  // The high part is read and written: on entry it is the upper half of the distance, on return
  // the upper half of the new position. Here 1 * 2^32 + 16 = 4294967312.
  EXPECT_EQ(SetFilePointer(file, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "tail", 4, &done, nullptr));
  EXPECT_EQ(done, 4u);
  DWORD size_high = 0;
  // Four bytes written at 2^32 + 16 make the size 2^32 + 20: the low half, 20, is returned and the
  // high half, 1, goes through the pointer.
  EXPECT_EQ(GetFileSize(file, &size_high), 20u);
  EXPECT_EQ(size_high, 1u);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, (LONGLONG{1} << 32) + 20);

  // Without a high part the position must fit in 32 bits.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Without a high part the distance is a signed 32-bit number, so -5 lies before the start of the
  // file and is not 4294967291.
  EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

  LARGE_INTEGER back{};
  back.QuadPart = -4;
  LARGE_INTEGER position{};
  // Four back from the end is 2^32 + 16, where "tail" begins; the refused seeks above do not
  // matter to a move from the end.
  ASSERT_TRUE(SetFilePointerEx(file, back, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, (LONGLONG{1} << 32) + 16);
  char buffer[8] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 4u);  // short at the end of the file, still a success
  EXPECT_STREQ(buffer, "tail");
  // At the end of the file a read succeeds with 0 bytes, and that count is how a caller notices
  // the end.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);

  // SetEndOfFile cuts at the current pointer, so this seek decides the new size of 2.
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_EQ(GetFileSize(file, &size_high), 2u);
  EXPECT_EQ(size_high, 0u);
  CloseHandle(file);
}

TEST_F(Files, AnOverlappedRecordGivesThePosition) {
  std::ofstream(dir_ / "rows.dat") << "0123456789";
  HANDLE file = Open("rows.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  OVERLAPPED at{};
  // The record's offset is used in place of the file pointer, which is still at 0: three bytes
  // from 6 are "678". The high half stays 0 from the initialiser.
  at.Offset = 6;
  // Manual-reset and initially unsignalled, so a signal seen after the read was set by the read.
  at.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  char buffer[4] = {};
  DWORD done = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 3, &done, &at));
  EXPECT_EQ(std::string(buffer, done), "678");
  EXPECT_EQ(at.InternalHigh, 3u);
  EXPECT_EQ(WaitForSingleObject(at.hEvent, 0), WAIT_OBJECT_0);  // completion is signalled
  CloseHandle(at.hEvent);
  // 6 + 3 = 9, so the next plain read starts at the last byte, '9'.
  ASSERT_TRUE(ReadFile(file, buffer, 1, &done, nullptr));  // the pointer moved past the bytes read
  EXPECT_EQ(buffer[0], '9');
  CloseHandle(file);
}

// More segments than one system call takes, of uneven lengths with empty
// ones among them, some next to each other in memory and some apart, so that
// batches, merged segments and partial transfers are exercised.
TEST_F(Files, ScatteredAndGatheredTransfersKeepTheSegmentsInOrder) {
  constexpr int kSegments = 3000;
  // Lengths cycle through 0, 1, 2, 3, 4, so every fifth segment is empty and the 3000 segments
  // hold 600 * 10 = 6000 bytes.
  const auto size_of = [](int i) { return static_cast<std::size_t>(i % 5); };
  std::string source, spread;  // the bytes in order, and laid out with gaps
  std::vector<std::size_t> at;
  for (int i = 0; i < kSegments; ++i) {
    const std::string piece(size_of(i), static_cast<char>('a' + i % 26));
    source += piece;
    // Offsets are stored, not pointers, because spread may move its buffer as it grows; the
    // pointers are taken below, once it is complete.
    at.push_back(spread.size());
    spread += piece;
    // The gap after even pieces makes pairs touch: the layout starts "|bcc|dddeeee|", so segments
    // 1 and 2 are neighbours while 2 and 3 are apart.
    if (i % 2 == 0) spread += '|';
  }
  std::vector<winlayer::ConstFileSegment> out;
  for (int i = 0; i < kSegments; ++i) out.push_back({spread.data() + at[i], size_of(i)});
  HANDLE file = Open("segments.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD one = 0;
  // This byte moves the pointer to 1, so a gathered write that started at 0 would overwrite it and
  // be noticed.
  ASSERT_TRUE(WriteFile(file, "<", 1, &one, nullptr));
  std::size_t done = 0;
  ASSERT_TRUE(winlayer::WriteFileGathered(file, out.data(), out.size(), &done));
  EXPECT_EQ(done, source.size());
  ASSERT_TRUE(WriteFile(file, ">", 1, &one, nullptr));  // the pointer moved past the gathered bytes
  EXPECT_EQ(ReadBytes(dir_ / "segments.dat"), "<" + source + ">");

  // Read back into the same layout, with room for more than the file holds:
  // the segments fill in order up to the file's end.
  ASSERT_NE(SetFilePointer(file, 1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  // The dots show which bytes the read left untouched, and the ten extra ones give the last
  // segment its room.
  std::string back(spread.size() + 10, '.');
  std::vector<winlayer::FileSegment> in;
  for (int i = 0; i < kSegments; ++i) in.push_back({back.data() + at[i], size_of(i)});
  in.push_back({back.data() + spread.size(), 10});
  ASSERT_TRUE(winlayer::ReadFileScattered(file, in.data(), in.size(), &done));
  // The file holds 6002 bytes and the read starts at 1, so 6001 arrive: 6000 for the original
  // segments and the ">" as the first byte of the extra one, which keeps nine dots.
  EXPECT_EQ(done, source.size() + 1);
  std::string gathered;
  for (const winlayer::FileSegment& segment : in) gathered.append(static_cast<char*>(segment.data), segment.size);
  EXPECT_EQ(gathered, source + ">" + std::string(9, '.'));
  CloseHandle(file);

  // done still holds 6001 from the read above, so the failing call itself has to set it to 0.
  EXPECT_FALSE(winlayer::ReadFileScattered(INVALID_HANDLE_VALUE, in.data(), in.size(), &done));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(done, 0u);
}

TEST_F(Files, BadHandlesAreRefused) {
  DWORD done = 0;
  char byte;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // An arbitrary non-null value has to be looked up and refused, not followed as a pointer.
  // Failure shows as INVALID_FILE_SIZE here, since this call returns a size and not a BOOL.
  EXPECT_EQ(GetFileSize(reinterpret_cast<HANDLE>(0x7777), nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, FoldersAttributesAndDeletion) {
  EXPECT_TRUE(CreateDirectory(Path("out").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory(Path("out").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(Path("no\\deeper").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  std::ofstream(dir_ / "out" / "log.txt") << "x";
  EXPECT_EQ(GetFileAttributes(Path("out").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(Path("out\\log.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  ::chmod((dir_ / "out" / "log.txt").c_str(), 0444);
  // Mode 0444 has no write bit, which is reported as read-only. FILE_ATTRIBUTE_NORMAL is valid
  // only on its own, so it disappears.
  EXPECT_EQ(GetFileAttributes(Path("out\\log.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributes(Path("out\\none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(DeleteFile(Path("out\\log.txt").c_str()));
  EXPECT_FALSE(DeleteFile(Path("out\\log.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The folder is empty by now, so the refusal is due to its being a folder and not to its
  // contents.
  EXPECT_FALSE(DeleteFile(Path("out").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
