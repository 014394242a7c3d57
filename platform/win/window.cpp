/*
 * Creates, finds and destroys windows and supplies the default answers to their messages. The
 * window table and z-order lists are shared state under one user lock. Code here takes what it
 * needs under that lock and releases it before sending a message, because a handler may call back
 * in and even destroy the window. Creation links the window first and then sends the creation
 * messages; destruction marks the whole tree, sends WM_DESTROY downwards and WM_NCDESTROY upwards,
 * and unlinks each window after its last message. Searches that fail here may go on to other
 * processes through the remote layer.
 */
#include "platform/win/window.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/win/activation.h"
#include "platform/win/drawing_defaults.h"
#include "platform/win/internal/frame_metrics.h"
#include "platform/win/internal/geometry.h"
#include "platform/win/internal/hwnd_allocator.h"
#include "platform/win/internal/nonclient_defaults.h"
#include "platform/win/internal/observers.h"
#include "platform/win/internal/paint_state.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/text.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window_state.h"

namespace internal = winlayer::internal;

namespace {

// Class and text parameters may carry a small integer in place of a pointer. Values up to 0xFFFF
// are such atoms and must not be dereferenced.
bool IsAtom(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

// Unlinks a window whose WM_NCDESTROY has been sent.
void RemoveWindow(HWND hwnd) {
  // Declared before the lock because locals are destroyed in reverse order: the lock is released
  // first, then this reference.
  std::shared_ptr<internal::WindowObject> dropped;  // destroyed outside the lock
  internal::UserState& user = internal::User();
  std::lock_guard lock(user.mutex);
  auto it = user.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == user.windows.end()) return;
  dropped = it->second;
  // The handle leaves its z-order list and the table under one lock, so no other thread finds it
  // in one but not the other.
  std::erase(internal::SiblingsLocked(*dropped), hwnd);
  user.windows.erase(it);
  // Balances the increment in LinkWindow.
  dropped->window_class->window_count--;
  dropped->queue->KillWindowTimers(hwnd);
  dropped->queue->RemovePaintWindow(hwnd);
  // Focus, capture and active window are cleared only when the caller is the window's own thread.
  if (dropped->thread_id == GetCurrentThreadId()) {
    if (dropped->queue->focus == hwnd) dropped->queue->focus = nullptr;
    if (dropped->queue->capture == hwnd) dropped->queue->capture = nullptr;
    if (dropped->queue->active == hwnd) dropped->queue->active = nullptr;
  }
}

// Returns a copy, so the callers can send messages without the lock while handlers add or remove
// children. A window already gone gives an empty list.
std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  return window ? window->children : std::vector<HWND>{};
}

// WM_DESTROY goes to a window before its children.
void SendDestroy(HWND hwnd) {
  // The children are read after this handler returns, so those it destroyed itself are not
  // visited. For A with child B, the two passes send WM_DESTROY to A, B and then WM_NCDESTROY to
  // B, A.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hwnd)) SendDestroy(child);
}

// WM_NCDESTROY goes to the children first; then the window is gone.
void SendNcDestroy(HWND hwnd) {
  for (HWND child : ChildrenOf(hwnd)) SendNcDestroy(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  // Unlinking comes after the message, since the window must still be in the table while its
  // procedure handles WM_NCDESTROY.
  RemoveWindow(hwnd);
  internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kDestroyed);
}

// With the user lock held: marks the window and its descendants.
void MarkDestroyingLocked(internal::WindowObject& window) {
  // The flag makes a nested DestroyWindow return at once and hides the window from FindLocal.
  window.destroying = true;
  for (HWND child : window.children) {
    if (internal::WindowObject* c = internal::FindWindowLocked(child)) MarkDestroyingLocked(*c);
  }
}

// A null handle is in no tree, so a thread without focus or capture needs no change in
// DestroyWindow.
bool IsInTree(HWND root, HWND hwnd) { return hwnd && (hwnd == root || IsChild(root, hwnd)); }

// The registered class of a new window and, for a top-level window, its
// owner: the top-level window above `parent`. False with the error set.
bool FindClassAndOwner(LPCSTR class_name, HWND parent, bool child, std::shared_ptr<internal::WindowClass>& window_class,
                       HWND& owner) {
  // The lock covers the whole climb, because the raw window pointers are good only while the table
  // cannot change.
  std::lock_guard lock(internal::User().mutex);
  window_class = internal::FindClassLocked(class_name);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return false;
  }
  if (parent) {
    const internal::WindowObject* p = internal::FindWindowLocked(parent);
    if (!p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    // Climbs from a control to its top-level window: a popup created with a dialog's button as
    // parent is owned by the dialog. For a child window the loop is skipped and `owner` keeps the
    // caller's value.
    while (!child && p->parent) {
      const internal::WindowObject* up = internal::FindWindowLocked(p->parent);
      if (!up) break;
      p = up;
    }
    if (!child) owner = p->hwnd;
  } else if (child) {
    // A child window cannot exist without a parent; a top-level window without one simply has no
    // owner.
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return false;
  }
  return true;
}

// Links the new window into the table, a child at the bottom of its
// parent's z-order (children keep their creation order), a top-level window
// at the top. False with the error set when the parent went meanwhile.
bool LinkWindow(std::uint32_t value, const std::shared_ptr<internal::WindowObject>& window, HWND parent) {
  const bool child = window->parent != nullptr;
  std::lock_guard lock(internal::User().mutex);
  // The parent is looked up again because the lock was released after FindClassAndOwner, and
  // another thread may have destroyed it since.
  internal::WindowObject* p = child ? internal::FindWindowLocked(parent) : nullptr;
  if (child && !p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  internal::User().windows.emplace(value, window);
  if (p) {
    p->children.push_back(window->hwnd);
  } else {
    // The front of the list is the top of the z-order, which is also where FindLocal starts its
    // search.
    internal::User().top_level.insert(internal::User().top_level.begin(), window->hwnd);
  }
  window->window_class->window_count++;
  return true;
}

}  // namespace

// Returns null when a step fails or when a handler destroys the window along the way. The steps
// before LinkWindow leave nothing in the window table, so they can return without unlinking.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const bool child = style & WS_CHILD;
  internal::ProvideSystemClass(class_name);
  std::shared_ptr<internal::WindowClass> window_class;
  HWND owner = nullptr;
  if (!FindClassAndOwner(class_name, parent, child, window_class, owner)) return nullptr;
  const std::optional<std::uint32_t> value = internal::AllocateWindowHandle();
  if (!value) return nullptr;
  const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*value));
  if (internal::RemoteWindows* remote = internal::Remote()) remote->ServeWindows();

  auto window = std::make_shared<internal::WindowObject>();
  window->hwnd = hwnd;
  // The window shares ownership of its class, so the class object lives at least as long as the
  // window.
  window->window_class = window_class;
  // Ties the window to the calling thread; DestroyWindow later refuses calls from other threads.
  window->queue = internal::CurrentQueueShared();
  window->thread_id = GetCurrentThreadId();
  window->proc = window_class->registration.lpfnWndProc;
  window->instance = instance;
  window->parent = child ? parent : nullptr;
  window->owner = owner;
  // These states are held back until the creation messages are done; ShowWindow applies them at
  // the end from the `style` argument.
  window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  window->ex_style = ex_style;
  // The menu parameter has two meanings: a child window receives its numeric identifier there, a
  // top-level window its menu.
  if (child) {
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    window->menu = menu;
  }
  window->extra.resize(static_cast<std::size_t>(window_class->registration.cbWndExtra));
  window->rect = internal::InitialRect(style, x, y, width, height);
  window->normal_rect = window->rect;
  // The menu counts towards the frame only for a top-level window; otherwise a child's identifier
  // would be taken for a menu.
  window->frame = internal::FrameInsets(style, ex_style, !child && menu, internal::ScrollBars::kCounted);
  if (!LinkWindow(*value, window, parent)) return nullptr;

  // The members are filled by position, height before width and top before left. They come from
  // the computed rectangle instead of the arguments, so handlers see the geometry the window
  // really has, while the style is passed as requested, WS_VISIBLE included.
  CREATESTRUCT create{param,
                      instance,
                      menu,
                      parent,
                      window->rect.bottom - window->rect.top,
                      window->rect.right - window->rect.left,
                      window->rect.top,
                      window->rect.left,
                      static_cast<LONG>(style),
                      window_name,
                      class_name,
                      ex_style};
  // A zero answer to WM_NCCREATE or -1 to WM_CREATE cancels the creation; after a refused
  // WM_NCCREATE, WM_CREATE is not sent.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // A handler may have destroyed the window already. If not, it is taken down with WM_NCDESTROY
    // alone, without WM_DESTROY.
    if (IsWindow(hwnd)) SendNcDestroy(hwnd);
    // Set after the teardown, so that errors left by the handlers do not replace it.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LPARAM size, origin;
  {
    // Looked up afresh, since a handler may have moved, resized or destroyed the window. The
    // message parameters are computed under the lock and sent after it is released.
    std::lock_guard lock(internal::User().mutex);
    const internal::WindowObject* created = internal::FindWindowLocked(hwnd);
    if (!created) return nullptr;  // destroyed by its own WM_CREATE
    size = internal::ClientSizeParamLocked(*created);
    origin = internal::ClientOriginParamLocked(*created);
  }
  internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kCreated);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, size);
  SendMessage(hwnd, WM_MOVE, 0, origin);
  if (style & WS_VISIBLE) {
    // Maximised wins over minimised when both bits are set.
    ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  }
  // The size, move and show messages run handlers too, and one of them may have destroyed the
  // window.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}

// TRUE can also mean that destruction is still under way further up the call stack.
BOOL DestroyWindow(HWND hwnd) {
  HWND parent = nullptr;
  std::vector<HWND> owned;
  {
    internal::LockedWindow window(hwnd);
    if (!window) return FALSE;
    if (window->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->destroying) return TRUE;  // already on its way (a WM_DESTROY handler asked again)
    // Marked before the first message goes out, so a handler that destroys this window or one of
    // its descendants again does not start a second teardown.
    MarkDestroyingLocked(*window);
    parent = window->parent;
    // Collected now and destroyed later, because destroying a window erases it from the table
    // being iterated.
    for (const auto& [value, other] : internal::User().windows) {
      if (other->owner == hwnd && !other->parent) owned.push_back(other->hwnd);
    }
    // Hidden without messages, as Windows does, so nothing paints while it
    // goes; what it covered paints again.
    internal::InvalidateUncoveredLocked(*window, window->rect);
    internal::ValidateTreeLocked(*window);
    window->style &= ~WS_VISIBLE;
  }
  internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kHidden);
  // Owned windows go first, while their owner is still in the table.
  for (HWND other : owned) DestroyWindow(other);
  // Done before the tree is unlinked, so IsChild can still tell whether the focus lies inside it.
  // Focus in an edit field of a destroyed panel moves to the panel's parent; for a top-level
  // window it is cleared.
  if (IsInTree(hwnd, GetFocus())) SetFocus(parent && IsWindow(parent) ? parent : nullptr);
  if (IsInTree(hwnd, GetCapture())) ReleaseCapture();
  SendDestroy(hwnd);
  SendNcDestroy(hwnd);
  return TRUE;
}

// A window being destroyed still counts until RemoveWindow has erased it.
bool internal::IsLocalWindow(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  return internal::FindWindowLocked(hwnd) != nullptr;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (internal::IsLocalWindow(hwnd)) return TRUE;
  // A handle this process handed out names no window of another process.
  const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  // The range test comes first because the cast keeps only 32 bits: 0x100000001 would otherwise be
  // checked as handle 1.
  if (value > 0xFFFFFFFF || internal::AllocatedHere(static_cast<std::uint32_t>(value))) return FALSE;
  internal::RemoteWindows* remote = internal::Remote();
  return remote && remote->Exists(hwnd) ? TRUE : FALSE;
}

// Looks only at this process's windows. For other handles it returns 0 and leaves `process_id` as
// it was.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  std::shared_ptr<internal::WindowObject> window = internal::LookupWindow(hwnd);
  if (!window) return 0;
  if (process_id) *process_id = static_cast<DWORD>(::getpid());
  return window->thread_id;
}

// A null argument matches anything, so two nulls give the topmost window that is not being
// destroyed. Child windows are not searched.
HWND internal::FindLocal(LPCSTR class_name, LPCSTR window_name) {
  std::lock_guard lock(internal::User().mutex);
  for (HWND hwnd : internal::User().top_level) {
    const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
    if (!window || window->destroying) continue;
    if (class_name) {
      const bool same_class = IsAtom(class_name)
                                  ? window->window_class->atom == reinterpret_cast<std::uintptr_t>(class_name)
                                  : internal::EqualsIgnoreCase(window->window_class->name, class_name);
      if (!same_class) continue;
    }
    if (window_name && !internal::EqualsIgnoreCase(window->text, window_name)) continue;
    return hwnd;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR class_name, LPCSTR window_name) {
  // Local windows take precedence; other processes are asked only when none matches here.
  if (HWND hwnd = internal::FindLocal(class_name, window_name)) return hwnd;
  // Class atoms belong to one process; another process's windows are found by name.
  if (class_name && IsAtom(class_name)) return nullptr;
  if (internal::RemoteWindows* remote = internal::Remote()) return remote->Find(class_name, window_name);
  return nullptr;
}

namespace {

// The default handling of the window's own text and icons.
LRESULT DefaultNcCreate(HWND hwnd, LPARAM lParam) {
  // The initial text is stored here, so a window procedure that keeps WM_NCCREATE from
  // DefWindowProc leaves the text unset.
  const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
  if (create && create->lpszName && !IsAtom(create->lpszName)) {
    std::lock_guard lock(internal::User().mutex);
    if (internal::WindowObject* window = internal::FindWindowLocked(hwnd)) window->text = create->lpszName;
  }
  return TRUE;
}

LRESULT DefaultSetText(HWND hwnd, LPARAM lParam) {
  {
    std::lock_guard lock(internal::User().mutex);
    internal::WindowObject* window = internal::FindWindowLocked(hwnd);
    if (!window) return FALSE;
    const auto* text = reinterpret_cast<LPCSTR>(lParam);
    // A null text clears the window's text instead of being read.
    window->text = text ? text : "";
  }
  // Sent after the inner scope has released the lock; a failed lookup returned earlier, so
  // observers hear only of texts really stored.
  internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kText);
  return TRUE;
}

LRESULT DefaultGetText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  if (!window || wParam == 0) return 0;
  // Capped because the buffer size arrives as an unsigned WPARAM: 0x80000000 would turn negative
  // as an int.
  const int max_count = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
  return internal::CopyTextOut(window->text, reinterpret_cast<LPSTR>(lParam), max_count);
}

LRESULT DefaultGetTextLength(HWND hwnd) {
  std::lock_guard lock(internal::User().mutex);
  const internal::WindowObject* window = internal::FindWindowLocked(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

LRESULT DefaultSetIcon(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HICON previous = nullptr;
  {
    std::lock_guard lock(internal::User().mutex);
    internal::WindowObject* window = internal::FindWindowLocked(hwnd);
    // `wParam` indexes the icon array, so anything above ICON_BIG is refused before it is used.
    if (!window || wParam > ICON_BIG) return 0;
    // The old icon is handed back to the sender, and a null `lParam` removes the icon.
    previous = std::exchange(window->icons[wParam], reinterpret_cast<HICON>(lParam));
  }
  internal::NotifyWindowChange(hwnd, winlayer::WindowChange::kIcon);
  return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

// Window procedures pass on what they do not handle themselves. Drawing and keyboard defaults come
// from handlers that may be absent, so each case has its own fallback.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return DefaultNcCreate(hwnd, lParam);
    case WM_CLOSE:
      // Closing destroys by default; a program that wants to ask the user first handles WM_CLOSE
      // and does not pass it on.
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      if (const winlayer::DrawingDefaults drawing = internal::CurrentDrawingDefaults()) {
        return drawing(hwnd, message, wParam, lParam);  // BeginPaint and EndPaint
      }
      // With no drawing handler the area is still marked as painted; otherwise WM_PAINT would keep
      // coming back.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
    case WM_NCPAINT: {
      const winlayer::DrawingDefaults drawing = internal::CurrentDrawingDefaults();
      // Without a drawing handler, 0 tells the sender of WM_ERASEBKGND that the background was not
      // erased.
      return drawing ? drawing(hwnd, message, wParam, lParam) : 0;
    }
    case WM_SETCURSOR:
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_SYSCOMMAND:
      return internal::DefaultNonClient(hwnd, message, wParam, lParam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
      const winlayer::UserDefaults user = internal::CurrentUserDefaults();
      return user ? user(hwnd, message, wParam, lParam) : 0;
    }
    case WM_ACTIVATE:
      // The window that becomes active takes the focus, unless minimised.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      // The drawing layer shows the caption active or not.
      if (const winlayer::DrawingDefaults drawing = internal::CurrentDrawingDefaults()) {
        drawing(hwnd, message, wParam, lParam);
      }
      // TRUE lets the change of activation go ahead, whatever the drawing handler returned.
      return TRUE;
    case WM_SETTEXT:
      return DefaultSetText(hwnd, lParam);
    case WM_GETTEXT:
      return DefaultGetText(hwnd, wParam, lParam);
    case WM_SETICON:
      return DefaultSetIcon(hwnd, wParam, lParam);
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(InternalGetWindowIcon(hwnd, wParam));
    case WM_GETTEXTLENGTH:
      return DefaultGetTextLength(hwnd);
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the procedure directly on the current thread, whichever thread owns the window; a null
  // procedure gives 0.
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
