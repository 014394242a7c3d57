// Backing surfaces of top-level windows and the window DCs drawn into them.
#include "platform/gdi/internal/window_surfaces.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/window.h"
#include "platform/win/window_observer.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace gdi::internal {
namespace {

// What is remembered about a DC between its making and its release. A display DC has null windows
// and an empty reach.
struct WindowDc {
  HWND hwnd;
  HWND top;
  RECT reach;  // surface pixels the DC could reach (bounds)
};

// One mutex guards every member. It is not recursive, so code holding it must not call functions
// here that lock it again, WindowSurface among them.
struct SurfaceState {
  std::mutex mutex;
  std::unordered_map<HWND, std::shared_ptr<Surface32>> surfaces;  // by top-level window
  std::unordered_set<HWND> dirty_frames;
  std::unordered_set<HWND> inactive_captions;  // child windows (MDI children) shown inactive
  std::unordered_map<HDC, WindowDc> dcs;
  std::function<void(HWND, const RECT&)> damage_listener;
};

SurfaceState& Surfaces() {
  static SurfaceState* state = new SurfaceState;  // lives until exit: windows of other threads may still go
  return *state;
}

// True when at least one of the bits is set, not necessarily all of them.
bool HasStyle(HWND hwnd, DWORD bits) { return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & bits) != 0; }

// A WS_EX_TRANSPARENT window (a group box) leaves what lies under it to be
// painted: it clips neither its parent nor its siblings.
bool IsTransparent(HWND hwnd) {
  return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_TRANSPARENT) != 0;
}

// With the state lock held: marks the window and all its descendants.
void MarkTreeLocked(SurfaceState& s, HWND hwnd) {
  s.dirty_frames.insert(hwnd);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    MarkTreeLocked(s, child);
  }
}

// Turns window changes into dirty frame marks and paints nothing itself. The marks wait until
// TakeFrameDirty collects them.
class Tracker final : public winlayer::WindowObserver {
 public:
  void OnWindowChange(HWND hwnd, winlayer::WindowChange change) override {
    SurfaceState& s = Surfaces();
    std::lock_guard lock(s.mutex);
    switch (change) {
      case winlayer::WindowChange::kDestroyed:
        // Everything kept by handle goes with the window, so a later window with the same handle
        // value would not inherit its pixels or marks. For a child window the surface erase finds
        // nothing.
        s.surfaces.erase(hwnd);
        s.dirty_frames.erase(hwnd);
        s.inactive_captions.erase(hwnd);
        return;
      case winlayer::WindowChange::kCreated:
      case winlayer::WindowChange::kSized:
      case winlayer::WindowChange::kText:
      case winlayer::WindowChange::kIcon:
      case winlayer::WindowChange::kStyle:
        s.dirty_frames.insert(hwnd);
        return;
      case winlayer::WindowChange::kShown:
        MarkTreeLocked(s, hwnd);
        return;
      case winlayer::WindowChange::kMoved:
        MarkTreeLocked(s, hwnd);
        [[fallthrough]];
      case winlayer::WindowChange::kHidden:
        // The frames of the windows beside a moved or hidden child may have
        // been under it; the window layer has them repaint what it uncovered.
        if (HasStyle(hwnd, WS_CHILD)) {
          // Marking the parent's tree covers the siblings as well. A top-level window has no such
          // neighbours in its surface, so it skips this.
          if (const HWND parent = GetParent(hwnd)) MarkTreeLocked(s, parent);
        }
        return;
    }
  }
};

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The client area of `hwnd` in the surface coordinates of its top-level window
// whose screen corner is `top_corner`.
RECT ClientOnSurface(HWND hwnd, POINT top_corner) {
  // Goes through screen coordinates: a 200 by 100 client area with its corner at (110, 130), in a
  // top-level window at (100, 100), becomes {10, 30, 210, 130}.
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT corner{0, 0};
  ClientToScreen(hwnd, &corner);
  return Offset(client, corner.x - top_corner.x, corner.y - top_corner.y);
}

RECT WindowOnSurface(HWND hwnd, POINT top_corner) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return Offset(rect, -top_corner.x, -top_corner.y);
}

}  // namespace

// Climbs only while WS_CHILD is set, because GetParent of a popup may give its owner, which has a
// surface of its own. A child without a parent counts as its own top; null gives null.
HWND TopLevelOf(HWND hwnd) {
  while (hwnd && HasStyle(hwnd, WS_CHILD)) {
    const HWND parent = GetParent(hwnd);
    if (!parent) break;
    hwnd = parent;
  }
  return hwnd;
}

// Works out where a DC for the window draws: surface, origin and visible rectangle go into target,
// the rectangles to cut out are appended to excluded. All are in surface pixels.
bool WindowTarget(HWND hwnd, DcArea area, const RECT* update, SurfaceTarget& target, std::vector<RECT>& excluded) {
  if (!IsWindow(hwnd)) return false;
  const HWND top = TopLevelOf(hwnd);
  // This takes the state lock, so WindowTarget must be called without it.
  std::shared_ptr<Surface32> surface = gdi::WindowSurface(top);
  RECT top_rect{};
  if (!surface || !GetWindowRect(top, &top_rect)) return false;
  const POINT top_corner{top_rect.left, top_rect.top};
  const RECT client = ClientOnSurface(hwnd, top_corner);
  const RECT whole = WindowOnSurface(hwnd, top_corner);
  target.surface = surface;
  target.origin = area == DcArea::kClient ? POINT{client.left, client.top} : POINT{whole.left, whole.top};
  RECT visible = area == DcArea::kClient ? client : whole;
  // The update rectangle is in client coordinates, so it is moved by the client corner even for a
  // window DC.
  if (update) visible = IntersectRects(visible, Offset(*update, client.left, client.top));
  // Up the tree: every parent's client area cuts, a hidden window below the
  // top-level one hides everything.
  for (HWND w = hwnd; w != top; w = GetParent(w)) {
    if (!HasStyle(w, WS_VISIBLE)) visible = RECT{};
    const HWND parent = GetParent(w);
    if (!parent) break;
    visible = IntersectRects(visible, ClientOnSurface(parent, top_corner));
    if (HasStyle(w, WS_CLIPSIBLINGS)) {
      // GW_HWNDPREV walks towards the top of the z-order. Since the outer loop climbs, windows
      // lying over an ancestor are cut out too if that ancestor has WS_CLIPSIBLINGS.
      for (HWND above = GetWindow(w, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        if (HasStyle(above, WS_VISIBLE) && !IsTransparent(above))
          excluded.push_back(WindowOnSurface(above, top_corner));
      }
    }
  }
  if (area == DcArea::kClient && HasStyle(hwnd, WS_CLIPCHILDREN)) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (HasStyle(child, WS_VISIBLE) && !IsTransparent(child)) excluded.push_back(WindowOnSurface(child, top_corner));
    }
  }
  // Any empty result, also one with crossed edges, becomes the zero rectangle.
  target.visible = IsEmptyRect(visible) ? RECT{} : visible;
  return true;
}

void MarkFrameDirty(HWND hwnd) {
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  s.dirty_frames.insert(hwnd);
}

bool SetCaptionInactive(HWND hwnd, bool inactive) {
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  // The result tells whether the state changed, not what it is: greying a grey caption gives
  // false, so the WM_NCACTIVATE handler repaints only on a real change.
  return inactive ? s.inactive_captions.insert(hwnd).second : s.inactive_captions.erase(hwnd) > 0;
}

bool IsCaptionInactive(HWND hwnd) {
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  return s.inactive_captions.count(hwnd) > 0;
}

bool TakeFrameDirty(HWND hwnd) {
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  // Testing and clearing happen under one lock, so a mark leads to one paint even if two callers
  // ask at once.
  return s.dirty_frames.erase(hwnd) > 0;
}

HDC MakeWindowDC(HWND hwnd, DcArea area, const RECT* update) {
  gdi::InstallWindowDrawing();
  SurfaceTarget target;
  std::vector<RECT> excluded;
  if (!WindowTarget(hwnd, area, update, target, excluded)) return nullptr;
  // Reach is reported later as damage, so the cut-outs are taken off first: {0, 0, 100, 100} less
  // {0, 0, 100, 40} has the bounds {0, 40, 100, 100}. A hole in the middle leaves the bounds
  // unchanged.
  RectList reach(target.visible);
  for (const RECT& r : excluded) reach.Subtract(r);
  const HDC dc = CreateSurfaceDC(target, excluded);
  SurfaceState& s = Surfaces();
  // Locked only now, because WindowTarget locks the same mutex through WindowSurface.
  std::lock_guard lock(s.mutex);
  s.dcs[dc] = WindowDc{hwnd, TopLevelOf(hwnd), reach.Bounds()};
  return dc;
}

HDC MakeScreenDC() {
  const HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  // Recorded under a null window so that ReleaseDC(null, dc) finds it; the empty reach keeps it
  // from reporting damage.
  s.dcs[dc] = WindowDc{nullptr, nullptr, RECT{}};
  return dc;
}

bool ReleaseWindowDC(HWND hwnd, HDC dc) {
  WindowDc released;
  std::function<void(HWND, const RECT&)> listener;
  {
    SurfaceState& s = Surfaces();
    std::lock_guard lock(s.mutex);
    auto it = s.dcs.find(dc);
    // A DC released under the wrong window stays registered and alive.
    if (it == s.dcs.end() || it->second.hwnd != hwnd) return false;
    released = it->second;
    s.dcs.erase(it);
    listener = s.damage_listener;
  }
  // The lock is already dropped here, so the listener may call back into these functions without a
  // deadlock.
  DeleteDC(dc);
  if (listener && released.top && !IsEmptyRect(released.reach)) listener(released.top, released.reach);
  return true;
}

HWND WindowOfDC(HDC dc) {
  SurfaceState& s = Surfaces();
  std::lock_guard lock(s.mutex);
  auto it = s.dcs.find(dc);
  return it == s.dcs.end() ? nullptr : it->second.hwnd;
}

}  // namespace gdi::internal

namespace gdi {

std::shared_ptr<Surface32> WindowSurface(HWND hwnd) {
  InstallWindowDrawing();
  const HWND top = internal::TopLevelOf(hwnd);
  RECT rect{};
  if (!top || !GetWindowRect(top, &rect)) return nullptr;
  // A window of no size still gets a pixel, so DCs always have a surface.
  const int width = std::max<int>(rect.right - rect.left, 1);
  const int height = std::max<int>(rect.bottom - rect.top, 1);
  internal::SurfaceState& s = internal::Surfaces();
  std::lock_guard lock(s.mutex);
  // A reference into the map: a missing entry is created as null, and the assignment below
  // replaces the stored surface in place. It must not be used outside the lock.
  std::shared_ptr<Surface32>& surface = s.surfaces[top];
  if (surface && surface->width() == width && surface->height() == height) return surface;
  std::shared_ptr<Surface32> fresh = Surface32::Create(width, height, RowOrder::kTopDown);
  if (surface) {
    // Keeps the top left part that both sizes share: going from 300 by 200 to 400 by 150 copies
    // 150 rows of 1200 bytes, at 4 bytes a pixel.
    const int rows = std::min(height, surface->height());
    const auto bytes = static_cast<std::size_t>(std::min(width, surface->width())) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(fresh->Row(y), surface->Row(y), bytes);
  }
  surface = fresh;
  // A new surface holds no frame for the added area, so every frame in the tree is due again, even
  // after a mere resize.
  internal::MarkTreeLocked(s, top);
  return surface;
}

void SetWindowDamageListener(std::function<void(HWND top, const RECT& area)> listener) {
  internal::SurfaceState& s = internal::Surfaces();
  std::lock_guard lock(s.mutex);
  // A release that has already copied the old listener may still call it after this returns.
  s.damage_listener = std::move(listener);
}

namespace internal {

void InstallTracker() {
  // The static runs its initialiser once, so repeated calls do not register a second observer.
  static Tracker* tracker = [] {
    auto* t = new Tracker;  // lives until exit, like the observer list
    winlayer::AddWindowObserver(t);
    return t;
  }();
  (void)tracker;
}

}  // namespace internal
}  // namespace gdi
