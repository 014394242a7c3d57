// Registered window messages: a message number for a name, the same in every
// process that shares the layer home (the table is a file in its run folder).
#pragma once

#include "platform/win/kernel/windef.h"

// A number in 0xC000..0xFFFF; the same name (ignoring case) gives the same
// number. 0 with ERROR_INVALID_PARAMETER for an empty name or one that holds a
// line break, ERROR_NOT_ENOUGH_MEMORY when the table is full, or the file error.
UINT RegisterWindowMessage(LPCSTR name);
