// The registry: keys with REG_SZ, REG_DWORD and binary values under the
// predefined root keys, kept per user under the layer's home.
//
// Each root key is one text file (registry/HKCU.txt, HKLM.txt, ...; see
// internal/registry_tree.h for the form). Every change rereads the file and
// replaces it atomically under an flock on the root's lock file, so a crash
// never leaves a torn file and two processes changing different values lose
// nothing; reads take no lock and never write anything, so reading never
// creates a key. Key and value names match without regard to case; subkeys
// enumerate in that sorted order, values in the order they were made.
//
// Differences from Windows: HKEY_LOCAL_MACHINE belongs to the user too (there
// is no machine-wide store, and no write is refused for it); volatile keys
// persist like the others; a handle to a key that was deleted and made again
// reaches the new key; a sub-key path may not begin with '\' (TRegistry-style
// absolute paths are the caller's to strip); keys nest at most 512 deep below
// their root, and creating a deeper one gives ERROR_BAD_PATHNAME. A file that
// is not in the form above (or holds keys nested deeper) is never overwritten:
// every call on that root fails with ERROR_BADDB.
#pragma once

#include "platform/win/kernel/windef.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005});
inline const HKEY HKEY_DYN_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000006});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// All return ERROR_SUCCESS or a Windows error code (and leave the last error alone).
LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam_desired, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM sam_desired,
                    LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
// ERROR_ACCESS_DENIED when the key still has subkeys.
LONG RegDeleteKey(HKEY key, LPCSTR sub_key);

// With `data` null only the size (and type) is reported; a buffer too small
// gives ERROR_MORE_DATA with the size needed. Data comes back as it was set:
// a string is terminated only if its writer counted the NUL.
LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);
LONG RegSetValueEx(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD data_size);
LONG RegDeleteValue(HKEY key, LPCSTR value_name);

// `name_size` holds the buffer size in characters on entry and the name's
// length on return; ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved, LPSTR key_class,
                  LPDWORD class_size, FILETIME* last_write_time);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR value_name, LPDWORD value_name_size, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD data_size);
