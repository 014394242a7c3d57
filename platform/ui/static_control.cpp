// The "Static" class.
#include "platform/ui/static_control.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/icon.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/nonclient.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Holds one window's picture and paints its text, shapes or picture by the style bits. `Handle`
// returns nullopt for messages it leaves to its caller; a change of text, image or enabled state
// only invalidates the window, and the drawing happens later in `Paint`.
class Static final : public ControlBase {
 public:
  Static(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The type is a number in the low five bits, not a set of flags, so it must be compared whole.
  // SS_BITMAP | SS_CENTERIMAGE is 0x020E, and the mask leaves 0x0E.
  DWORD Type() const { return Style() & SS_TYPEMASK; }
  void Paint(HDC dc) override;
  void PaintText(HDC dc, const RECT& client);
  void PaintImage(HDC dc, const RECT& client);
  HANDLE SetImage(UINT type, HANDLE image);

  // Tells how `image_` is to be read: an icon for IMAGE_ICON, and `PaintImage` takes any other
  // value as a bitmap.
  UINT image_type_ = IMAGE_ICON;
  // No method of this class deletes the handle, so whoever sets it must keep it alive while the
  // control shows it.
  HANDLE image_ = nullptr;
};

std::optional<LRESULT> Static::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse goes through to what lies under it.
      return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    // The style is tested again because a mouse message can also be sent straight to the window,
    // with no hit test before it.
    case WM_LBUTTONDOWN:
      if (Style() & SS_NOTIFY) Notify(STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style() & SS_NOTIFY) Notify(STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint asked for next must find the new
      // text.
      const LRESULT result = DefWindowProc(hwnd(), message, wParam, lParam);
      InvalidateRect(hwnd(), nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd(), nullptr, TRUE);
      return 0;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      // A bitmap held by the control counts as no icon here, so the caller never gets a handle of
      // the wrong kind.
      return image_type_ == IMAGE_ICON ? reinterpret_cast<LRESULT>(image_) : 0;
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
      return wParam == image_type_ ? reinterpret_cast<LRESULT>(image_) : 0;
    default:
      return std::nullopt;
  }
}

// Returns the previous handle just when it was of the same kind. Setting a bitmap over an icon
// therefore returns null, although the icon is replaced.
HANDLE Static::SetImage(UINT type, HANDLE image) {
  const HANDLE old = type == image_type_ ? image_ : nullptr;
  image_type_ = type;
  image_ = image;
  InvalidateRect(hwnd(), nullptr, TRUE);
  return old;
}

void Static::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  Selected font(dc, Font());
  // The parent is asked for colours before the type is known, so it gets the question even for
  // types that don't use the brush, such as the solid rectangles.
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORSTATIC);
  switch (Type()) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      const int colour = Type() == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                         : Type() == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                 : COLOR_WINDOW;
      FillRect(dc, &client, GetSysColorBrush(colour));
      break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      const int colour = Type() == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                         : Type() == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                  : COLOR_WINDOW;
      FillRect(dc, &client, background);
      FrameRect(dc, &client, GetSysColorBrush(colour));
      break;
    }
    case SS_ETCHEDHORZ: {
      // The line takes the top two pixels of the client area, and nothing below it is painted
      // here: a 100 by 20 control draws in {0, 0, 100, 2}.
      RECT line{client.left, client.top, client.right, client.top + 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT line{client.left, client.top, client.left + 2, client.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
      break;
    }
    case SS_ETCHEDFRAME:
      FillRect(dc, &client, background);
      DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
      break;
    case SS_ICON:
    case SS_BITMAP:
      FillRect(dc, &client, background);
      PaintImage(dc, client);
      break;
    case SS_OWNERDRAW: {
      // The structure lives on the stack and SendMessage waits for the parent, so the parent may
      // use the pointer and the DC only while it handles the message.
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = static_cast<UINT>(Id());
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = IsWindowEnabled(hwnd()) ? 0 : ODS_DISABLED;
      item.hwndItem = hwnd();
      item.hDC = dc;
      item.rcItem = client;
      if (const HWND parent = Parent()) {
        SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      }
      break;
    }
    default:
      FillRect(dc, &client, background);
      PaintText(dc, client);
      break;
  }
  // Drawn last so that the fill, text or picture can't cover the edge.
  if (Style() & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
}

void Static::PaintText(HDC dc, const RECT& client) {
  UINT format = DT_EXPANDTABS;
  switch (Type()) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      format |= DT_LEFT | DT_SINGLELINE;
      break;
    default:
      // SS_LEFT is zero and has no case of its own; it lands here.
      format |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (Style() & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (Style() & SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
  // DT_VCENTER works only together with DT_SINGLELINE, so word wrap has to go. This must follow
  // the switch, which may have set DT_WORDBREAK.
  if (Style() & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  DrawControlText(dc, Text(), client, format, IsWindowEnabled(hwnd()) ? Enabled::kYes : Enabled::kNo);
}

void Static::PaintImage(HDC dc, const RECT& client) {
  if (!image_) return;
  if (image_type_ == IMAGE_ICON) {
    const SIZE size = IconSize(reinterpret_cast<HICON>(image_));
    const bool centre = Style() & SS_CENTERIMAGE;
    // The client area starts at 0, so its right and bottom are its size. A 32-pixel icon in a
    // width of 100 starts at 34; in a width of 20 it starts at -6 and loses both sides equally.
    DrawIcon(dc, centre ? (client.right - size.cx) / 2 : 0, centre ? (client.bottom - size.cy) / 2 : 0,
             reinterpret_cast<HICON>(image_));
    return;
  }
  BITMAP info{};
  const auto bitmap = reinterpret_cast<HBITMAP>(image_);
  // GetObject gives 0 for a handle that is not a bitmap, and then just the background shows.
  if (!GetObject(bitmap, sizeof info, &info)) return;
  const bool centre = Style() & SS_CENTERIMAGE;
  const HDC memory = CreateCompatibleDC(dc);
  {
    // The inner block destroys `selected` while the memory DC still exists; DeleteDC must come
    // after it.
    Selected selected(memory, bitmap);
    BitBlt(dc, centre ? (client.right - info.bmWidth) / 2 : 0, centre ? (client.bottom - info.bmHeight) / 2 : 0,
           info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  }
  DeleteDC(memory);
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass(WC_STATIC, &ControlProc<Static>); }

}  // namespace ui::internal
