// Files through handles: CreateFile, ReadFile, WriteFile and their companions,
// plus the folder and attribute calls, all failing with Windows error codes.
//
// Names take '\' or '/' between folders and are otherwise used as given (see
// internal/native_path.h for the names refused with ERROR_BAD_PATHNAME). A
// missing file is ERROR_FILE_NOT_FOUND, a missing folder on the way
// ERROR_PATH_NOT_FOUND. Sharing follows Windows as far as flock can: an open
// with share mode 0 takes an exclusive lock and any other open a shared one,
// so an exclusive open refuses, and is refused by, every other open of the
// file (ERROR_SHARING_VIOLATION) in this or another process of the layer.
// Finer share modes (read-only sharing against writers) are not told apart.
//
// "COMn" and "\\.\COMn" open serial ports (serial_port.h); other "\\.\<name>"
// names and "\\?\<interface path>" open devices (device_io.h). A handle is
// closed with CloseHandle.
#pragma once

#include <cstddef>

#include "platform/win/kernel/handle_table.h"  // CloseHandle
#include "platform/win/kernel/windef.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// The position (disk files) and completion record of one transfer. On a disk
// file, and on a handle opened without FILE_FLAG_OVERLAPPED, the transfer
// completes before the call returns (on a disk file at Offset/OffsetHigh). On
// a serial port opened with FILE_FLAG_OVERLAPPED a transfer that cannot
// finish at once returns FALSE with ERROR_IO_PENDING and completes later on a
// thread of the layer. Either way completion fills Internal and InternalHigh
// and then sets hEvent, when given; the OVERLAPPED, its buffer and its event
// must live until then.
struct OVERLAPPED {
  ULONG_PTR Internal;      // STATUS_PENDING while the transfer runs, 0 on success, else the failure
  ULONG_PTR InternalHigh;  // bytes transferred
  DWORD Offset;            // file position, low 32 bits
  DWORD OffsetHigh;        // file position, high 32 bits
  HANDLE hEvent;           // manual-reset event signalled at completion (reset when the transfer starts)
};
using LPOVERLAPPED = OVERLAPPED*;

inline constexpr ULONG_PTR STATUS_PENDING = 0x00000103;

// Whether the transfer has finished (read with the ordering that makes its
// data and byte count visible).
bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped);

// The outcome of an overlapped transfer: TRUE and the bytes moved, or FALSE
// with its error (ERROR_OPERATION_ABORTED when it was cancelled). While it
// runs: with `wait` the call blocks until it ends, without it fails with
// ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytes_transferred, BOOL wait);

// Cancels the pending transfers that the calling thread started on the
// handle (reads, writes, WaitCommEvent); each then completes with
// ERROR_OPERATION_ABORTED. TRUE also when there were none.
BOOL CancelIo(HANDLE file);

HANDLE CreateFile(LPCSTR file_name, DWORD desired_access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                  DWORD creation_disposition, DWORD flags_and_attributes, HANDLE template_file);

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);

namespace winlayer {

// Scatter and gather transfers on a disk file, at and past the file pointer
// as ReadFile and WriteFile without an OVERLAPPED: the segments are filled
// (or written) in order, as one run of bytes of the file, in as few system
// calls as the system allows. Windows' own forms take whole pages only; these
// take any lengths, so that rows of a picture move straight to and from their
// places in memory. A read that meets the end of the file succeeds with fewer
// bytes. `*done` is the bytes moved, also on failure. Serial ports and
// devices fail with ERROR_INVALID_FUNCTION.
struct FileSegment {
  void* data;
  std::size_t size;
};
struct ConstFileSegment {
  const void* data;
  std::size_t size;
};
BOOL ReadFileScattered(HANDLE file, const FileSegment* segments, std::size_t count, std::size_t* done);
BOOL WriteFileGathered(HANDLE file, const ConstFileSegment* segments, std::size_t count, std::size_t* done);

}  // namespace winlayer

// Returns the low 32 bits of the new position (the high ones in
// *distance_to_move_high when given); INVALID_SET_FILE_POINTER with the last
// error set on failure, and the last error cleared on success.
DWORD SetFilePointer(HANDLE file, LONG distance_to_move, PLONG distance_to_move_high, DWORD move_method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance_to_move, PLARGE_INTEGER new_file_pointer, DWORD move_method);
DWORD GetFileSize(HANDLE file, LPDWORD file_size_high);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER file_size);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE file);

// Refused with ERROR_SHARING_VIOLATION while a handle of the layer holds the file open.
BOOL DeleteFile(LPCSTR file_name);
// ERROR_ALREADY_EXISTS when the folder (or a file of that name) exists.
BOOL CreateDirectory(LPCSTR path_name, LPSECURITY_ATTRIBUTES security);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DEVICE (neither a file nor a
// folder: a device, pipe or socket), FILE_ATTRIBUTE_READONLY (no owner write
// permission) or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributes(LPCSTR file_name);

// The file's times (any may be null): creation is the last status change, as
// Linux keeps no creation time.
BOOL GetFileTime(HANDLE file, LPFILETIME creation_time, LPFILETIME last_access_time, LPFILETIME last_write_time);

// Moving and replacing files (file_replace.cpp). Both are atomic on one file
// system: a reader sees the old file or the new one, never a mix.
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// Renames a file or folder. Without MOVEFILE_REPLACE_EXISTING an existing
// target fails with ERROR_ALREADY_EXISTS; a target held open by a handle of
// the layer fails with ERROR_SHARING_VIOLATION. Across file systems a file is
// copied (and the original deleted) only with MOVEFILE_COPY_ALLOWED, else the
// move fails with ERROR_NOT_SAME_DEVICE. MOVEFILE_WRITE_THROUGH returns once
// the move is on disk. Other flags: ERROR_INVALID_PARAMETER.
BOOL MoveFileEx(LPCSTR existing_file_name, LPCSTR new_file_name, DWORD flags);

inline constexpr DWORD REPLACEFILE_WRITE_THROUGH = 0x00000001;
inline constexpr DWORD REPLACEFILE_IGNORE_MERGE_ERRORS = 0x00000002;
inline constexpr DWORD REPLACEFILE_IGNORE_ACL_ERRORS = 0x00000004;

// Replaces the contents of `replaced_file_name` with the file
// `replacement_file_name`, which takes the replaced file's name and its
// permissions; the replacement's own name is gone afterwards. A replaced name
// that is a symbolic link is followed: the file it names is replaced and the
// link stays. With a backup
// name the old file is kept under it. The replaced file must exist
// (ERROR_FILE_NOT_FOUND) and not be held open by a handle of the layer
// (ERROR_SHARING_VIOLATION); when the replacement cannot take its place
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT) both files stay as they were. The last
// two parameters are reserved: null.
BOOL ReplaceFile(LPCSTR replaced_file_name, LPCSTR replacement_file_name, LPCSTR backup_file_name, DWORD replace_flags,
                 LPVOID exclude, LPVOID reserved);
