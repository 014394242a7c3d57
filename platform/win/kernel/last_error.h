// The calling thread's last-error code, as Win32-shaped calls leave it, and the
// mapping from errno to the Windows codes callers test for.
#pragma once

#include "platform/win/kernel/windef.h"

// Belongs to the calling thread. Read it straight after the failing call, since a later call on
// the same thread may overwrite it.
DWORD GetLastError();
// Stores any value unchecked, ERROR_SUCCESS included.
void SetLastError(DWORD code);

// The numbers are those of Windows. Programs may compare or store them as plain numbers, so they
// must not be renumbered.
inline constexpr DWORD ERROR_SUCCESS = 0;
// Also the fallback of ErrorFromErrno, so it can stand for an errno value that has no case there.
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
// Covers ENOENT, ENXIO and ENODEV. The registry calls also return it for a subkey or value that
// does not exist.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
// From ENOTDIR: a component in the middle of the path is not a folder. A plain missing file gives
// ERROR_FILE_NOT_FOUND.
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
// Covers EACCES, EPERM, EROFS and EISDIR. In the registry it means that the handle lacks the
// needed right, or that a key to be deleted still has subkeys.
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
// From EWOULDBLOCK and ETXTBSY, both cases where someone else's use of the file stands in the way.
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_LOCK_VIOLATION = 33;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BROKEN_PIPE = 109;
// Covers ENOSPC and EDQUOT, so a used-up quota looks like a full disk.
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
// From ENAMETOOLONG and ELOOP. The registry uses it for an empty path component and for keys
// nested too deep.
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
// The registry returns it when a buffer is too small: for value data the needed size is reported,
// for a name the size is left as it was.
inline constexpr DWORD ERROR_MORE_DATA = 234;
// Ends an enumeration: the index is at or past the number of subkeys or values.
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_OPERATION_ABORTED = 995;
inline constexpr DWORD ERROR_IO_INCOMPLETE = 996;
// Means that an overlapped operation has started and will finish later, not that it failed.
inline constexpr DWORD ERROR_IO_PENDING = 997;
inline constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
inline constexpr DWORD ERROR_UNABLE_TO_REMOVE_REPLACED = 1175;
inline constexpr DWORD ERROR_UNABLE_TO_MOVE_REPLACEMENT = 1176;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
// What ETIMEDOUT becomes; ERROR_SEM_TIMEOUT (121) is a separate code that ErrorFromErrno does not
// produce.
inline constexpr DWORD ERROR_TIMEOUT = 1460;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

// Codes of the menu, dialog, clipboard and accelerator services.
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr DWORD ERROR_INVALID_ACCEL_HANDLE = 1403;
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr DWORD ERROR_CHILD_WINDOW_MENU = 1436;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// Codes of the registry, file, shared-memory, mutex and serial-port services.
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_BAD_COMMAND = 22;
inline constexpr DWORD ERROR_BAD_LENGTH = 24;
inline constexpr DWORD ERROR_SEEK = 25;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_BUSY = 170;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
inline constexpr DWORD ERROR_NOT_OWNER = 288;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_ARITHMETIC_OVERFLOW = 534;
// From EFAULT, and from RegSetValueEx when the data pointer is null but the size is not 0.
inline constexpr DWORD ERROR_NOACCESS = 998;
// The registry returns it when a root's text file exists but cannot be parsed.
inline constexpr DWORD ERROR_BADDB = 1009;
inline constexpr DWORD ERROR_BADKEY = 1010;
inline constexpr DWORD ERROR_CANTOPEN = 1011;
inline constexpr DWORD ERROR_CANTWRITE = 1013;
// The key a handle names is no longer in the root's file.
inline constexpr DWORD ERROR_KEY_DELETED = 1018;
inline constexpr DWORD ERROR_IO_DEVICE = 1117;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// Codes of device I/O.
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_SEM_TIMEOUT = 121;
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;

namespace winlayer {

// The Windows code for an errno value; ERROR_INVALID_FUNCTION when none fits.
DWORD ErrorFromErrno(int errno_value);

// Sets the last-error code from errno and returns it.
DWORD SetLastErrorFromErrno(int errno_value);

}  // namespace winlayer
