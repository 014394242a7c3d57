/*
 * Checks named and unnamed shared memory through the Win32 file-mapping calls: who finds a name,
 * how long it lives, which views are allowed and which users get in. Most tests create a mapping,
 * map views of it and compare what one view writes with what another reads. A helper process plays
 * the other program where sharing must cross a process boundary. The names live outside the
 * process, so each test has to release its handles and views before a name can start afresh.
 */
#include "platform/win/shared_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/internal/named_object.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/tests/helper_process.h"

namespace {

HANDLE Create(const char* name, DWORD size = 1024, DWORD protect = PAGE_READWRITE) {
  // INVALID_HANDLE_VALUE asks for memory with no file behind it; the size goes in the low half,
  // with the high half zero.
  return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, protect, 0, size, name);
}

TEST(SharedMemory, ANamedMappingIsFoundAgainWhileItIsHeld) {
  HANDLE first = Create("M2Handle");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The name already exists, so the larger size is ignored and a valid handle comes back; only the
  // last error tells a found mapping from a new one.
  HANDLE second = Create("M2Handle", 4096);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE opened = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "M2Handle");
  ASSERT_NE(opened, nullptr);

  auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  auto* b = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::strcpy(a, "bitmask");
  EXPECT_STREQ(b, "bitmask");
  MEMORY_BASIC_INFORMATION info{};
  // The query address lies inside the view, so the reported base is rounded down to its page; the
  // 1024 bytes take up one whole page.
  ASSERT_EQ(VirtualQuery(b + 10, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.AllocationBase, b);
  EXPECT_EQ(reinterpret_cast<char*>(info.BaseAddress) + info.RegionSize - b,
            ::sysconf(_SC_PAGESIZE));  // the existing size
  EXPECT_EQ(info.Protect, PAGE_READONLY);

  // A view keeps the mapping alive after every handle is closed.
  CloseHandle(first);
  CloseHandle(second);
  CloseHandle(opened);
  HANDLE still_there = OpenFileMapping(FILE_MAP_READ, FALSE, "M2Handle");
  EXPECT_NE(still_there, nullptr);
  CloseHandle(still_there);
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
}

TEST(SharedMemory, AMappingEndsWithItsLastHandleAndView) {
  HANDLE mapping = Create("M2Data01");
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  CloseHandle(mapping);
  // The handle is already closed, so this unmap drops the last reference and the name goes with
  // it.
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "M2Data01"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  mapping = Create("M2Data01");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // made anew
  CloseHandle(mapping);
}

TEST(SharedMemory, TwoProcessesShareANamedMapping) {
  HANDLE mapping = Create("HIIICommand");
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  std::strcpy(view, "serial list");
  EXPECT_EQ(win_testing::RunHelper({"shm-read", "HIIICommand"}).output, "serial list");
  // The view was mapped before the helper wrote, so the new text must appear without mapping
  // again.
  ASSERT_EQ(win_testing::RunHelper({"shm-write", "HIIICommand", "from the console"}).exit_code, 0);
  EXPECT_STREQ(view, "from the console");
  UnmapViewOfFile(view);
  CloseHandle(mapping);

  {
    win_testing::RunningHelper console({"shm-hold", "Heli3_1", "frame"});
    // Waiting for this line ensures the helper holds the mapping before it is opened here.
    ASSERT_EQ(console.ReadLine(), "held");
    mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "Heli3_1");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(console.Finish(), 0);
  }
  // Our handle keeps it alive after its creator went away.
  auto* frame = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(frame, "frame");
  UnmapViewOfFile(frame);
  CloseHandle(mapping);
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "Heli3_1"), nullptr);
}

TEST(SharedMemory, AMappingOfACrashedProcessIsNotFoundAgain) {
  win_testing::RunningHelper crasher({"shm-hold", "FileDrop", "stale"});
  ASSERT_EQ(crasher.ReadLine(), "held");
  // Unlike Finish, this ends the helper while it still holds the mapping, so a leftover name must
  // not count as a live one.
  crasher.Kill();
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "FileDrop"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE mapping = Create("FileDrop");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  EXPECT_EQ(view[0], '\0');  // fresh memory, not the dead process's
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

TEST(SharedMemory, ViewsAreCheckedAgainstTheHandleAndTheSize) {
  HANDLE mapping = Create("Views", 3 * 65536);
  HANDLE reader = OpenFileMapping(FILE_MAP_READ, FALSE, "Views");
  EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // An offset must be a multiple of 65536, the allocation granularity, so 4096 is refused even
  // though it is within the size.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  // The offset is aligned, but 65536 + 196608 = 262144 runs past the mapping's 196608 bytes.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 3 * 65536), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  auto* all = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  // Length 0 maps from the offset to the end, here the last 65536 bytes, so tail[0] is
  // all[131072].
  auto* tail = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 2 * 65536, 0));
  ASSERT_NE(tail, nullptr);
  all[2 * 65536] = 'z';
  EXPECT_EQ(tail[0], 'z');
  // A view is released by its base address alone; one byte further in is refused and the view
  // stays mapped.
  EXPECT_FALSE(UnmapViewOfFile(all + 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(&info, &info, sizeof info), 0u);  // not a view
  UnmapViewOfFile(all);
  UnmapViewOfFile(tail);
  CloseHandle(reader);
  CloseHandle(mapping);

  // Without a file there is nothing to take a size from, so zero is invalid.
  EXPECT_EQ(Create("Empty", 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE read_only = Create(nullptr, 4096, PAGE_READONLY);
  // The protection given at creation limits views even through the creator's own handle.
  EXPECT_EQ(MapViewOfFile(read_only, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  CloseHandle(read_only);
}

TEST(SharedMemory, UnnamedMappingsShareBetweenTheirViews) {
  // With no name, the two views can meet only through this handle.
  HANDLE mapping = Create(nullptr, 4096);
  auto* a = static_cast<int*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  auto* b = static_cast<int*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  a[7] = 42;
  EXPECT_EQ(b[7], 42);
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
  CloseHandle(mapping);
}

// Only processes of the same user meet: the object is mode 0600 and the files
// that name it live in a 0700 folder. Run as root, the test also starts a
// process that has become another user and sees it refused.
TEST(SharedMemory, AnotherUserCannotOpenIt) {
  // Held until the end, so that the object and its reference file exist while their modes are
  // checked.
  HANDLE mapping = Create("M2Handle");
  const std::string key = winlayer::internal::ObjectKey("M2Handle");
  const std::string shm_name = winlayer::internal::SharedMemoryName("shm", key);
  struct stat info {};
  ASSERT_EQ(::stat(("/dev/shm" + shm_name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  const std::filesystem::path ref = winlayer::internal::RunFile("shm", key, ".ref");
  ASSERT_EQ(::stat(ref.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(winlayer::LayerDir("run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The dots on both sides make the match exact: ".1000." is not found in a name holding
  // ".11000.".
  std::string user_part = ".";
  user_part += std::to_string(::geteuid());
  user_part += '.';
  EXPECT_NE(shm_name.find(user_part), std::string::npos);

  // Only root can switch to another user; the helper's exit code 0 reports that the open was
  // refused.
  if (::geteuid() == 0) {
    EXPECT_EQ(win_testing::RunHelper({"--uid", "65534", "raw-shm-open", shm_name}).exit_code, 0);
    EXPECT_EQ(win_testing::RunHelper({"--uid", "65534", "raw-open", ref.string()}).exit_code, 0);
  }
  CloseHandle(mapping);
}

}  // namespace
