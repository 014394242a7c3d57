// Files dropped on a window: the window says it takes them (DragAcceptFiles),
// a drop arrives as WM_DROPFILES with the drop in wParam, the receiver reads
// the names (DragQueryFile) and the point (DragQueryPoint) and then releases
// the drop (DragFinish). Whoever delivers a drop (a presenter, a test) makes
// it with winlayer::MakeDrop.
#pragma once

#include <string>
#include <vector>

#include "platform/win/message.h"

struct HDROP__;
using HDROP = HDROP__*;

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With `index` 0xFFFFFFFF the number of files; else copies name `index`
// (cut to size - 1 and terminated when `file` is given) and returns its full
// length; 0 for a bad index.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size);
// The point of the drop in the window's client coordinates; TRUE when it lies
// in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Releases the drop.
void DragFinish(HDROP drop);

namespace winlayer {

// A drop of `names` at `point`; released by the receiver's DragFinish.
HDROP MakeDrop(const std::vector<std::string>& names, POINT point, bool in_client);

}  // namespace winlayer
