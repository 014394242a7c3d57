// The profile-file functions over INI files on disk (ini_document.h has the
// text rules).
//
// Reading a missing file gives the default. Every write rereads the file and
// replaces it whole and atomically (a new file in the same folder, flushed,
// then renamed over the old one), under a lock on the folder, so a failed
// write leaves the old file as it was and two processes writing different keys
// of one file lose nothing. The folder must therefore be writable.
//
// The INI text of a file ends at its first NUL byte. Such a file holds an INI
// block in front of other data (a setup block before frame records): a write
// then rewrites the text in place and keeps every byte after the block's zero
// padding where it was; a text that would outgrow the padding is refused with
// ERROR_INSUFFICIENT_BUFFER. Only the whole-file form is atomic. A name,
// key or value with a line break (or a section name with ']', a key with '='
// or a leading '[') is refused with ERROR_INVALID_PARAMETER, since writing it
// would put foreign lines into the file.
#pragma once

#include "platform/win/kernel/windef.h"

// Copies the value of `key_name` in `app_name` into `returned_string` (cut to
// `size` - 1 bytes and NUL-terminated) and returns its length; the default
// (trailing blanks removed; empty when null) when there is none. A null
// `app_name` lists the section names, a null `key_name` the section's key
// names: each name NUL-terminated and one more NUL at the end; a list that
// does not fit is cut, ends with two NULs and the result is `size` - 2.
DWORD GetPrivateProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR default_value, LPSTR returned_string, DWORD size,
                              LPCSTR file_name);

// The value's leading decimal digits as a number: 0 for a value that starts
// with no digit or with a minus sign; `default_value` when the key is missing
// or empty.
UINT GetPrivateProfileInt(LPCSTR app_name, LPCSTR key_name, INT default_value, LPCSTR file_name);

// Sets one key, creating the file and the section when missing and keeping
// every other line. A null `value` deletes the key, a null `key_name` the
// whole section.
BOOL WritePrivateProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR value, LPCSTR file_name);

// The same on the user's own "win.ini" (in the layer's home).
DWORD GetProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR default_value, LPSTR returned_string, DWORD size);
BOOL WriteProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR value);
