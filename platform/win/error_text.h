// The system's English texts for Windows error codes, through FormatMessage.
//
//   char text[256];
//   FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
//                 GetLastError(), 0, text, sizeof text, nullptr);
//
// Texts end with CR LF, as the system's do. Only FORMAT_MESSAGE_FROM_SYSTEM is
// offered; FORMAT_MESSAGE_ALLOCATE_BUFFER hands out a block for LocalFree.
#pragma once

#include <cstdarg>
#include <string_view>

#include "platform/win/kernel/windef.h"

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Copies the text of `message_id` into `buffer` (at most `size` bytes with the
// NUL) and returns its length without the NUL; 0 with ERROR_MR_MID_NOT_FOUND
// for an unknown code, ERROR_INSUFFICIENT_BUFFER when it does not fit. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a char** that receives a
// block to be freed with LocalFree. Language, source and arguments are ignored.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                    va_list* arguments);

namespace winlayer {

// The text of a code without its line end, or empty for an unknown code.
std::string_view ErrorText(DWORD code);

}  // namespace winlayer
