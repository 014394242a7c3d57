/*
 * Keeps a drop as a plain heap object behind its handle: MakeDrop allocates it, the query calls
 * read it without changing it, and DragFinish deletes it, after which the handle must not be used.
 */
#include "platform/win/drop_files.h"

#include <algorithm>
#include <cstring>

#include "platform/win/window.h"

struct HDROP__ {
  std::vector<std::string> names;
  POINT point;
  bool in_client;
};

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  const LONG style = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, accept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& name = drop->names[index];
  if (file && size > 0) {
    // One byte is kept for the NUL: a name of 8 bytes with a size of 5 copies 4 and still returns
    // 8, so the caller can see the cut.
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(file, name.data(), n);
    file[n] = '\0';
  }
  return static_cast<UINT>(name.size());
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  if (!drop) return FALSE;
  if (point) *point = drop->point;
  return drop->in_client ? TRUE : FALSE;
}

void DragFinish(HDROP drop) { delete drop; }

namespace winlayer {

HDROP MakeDrop(const std::vector<std::string>& names, POINT point, bool in_client) {
  return new HDROP__{names, point, in_client};
}

}  // namespace winlayer
