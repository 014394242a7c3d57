// How a window message's wParam and lParam become the arguments of its
// handler: one form per message shape, named after what it carries. An
// EV_WM_* entry (window_events.h) names its form; Cracked is its dispatcher.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/owl/geometry.h"
#include "platform/ui/forward.h"
#include "platform/win/window.h"

namespace owl::internal {

inline TPoint PointOf(LPARAM lParam) { return TPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

// void EvFoo()
struct NoArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM) {
    (o.*m)();
    return 0;
  }
};

// R EvFoo(): a bool or integer answer.
struct ResultOnly {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM) {
    return static_cast<LRESULT>((o.*m)());
  }
};

// void EvTimer(uint id), EvSysColorChange...: wParam as the one argument.
struct WordArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    (o.*m)(static_cast<UINT>(wParam));
    return 0;
  }
};

// void EvSetFocus(HWND other), EvPaletteChanged(HWND changer).
struct WindowArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    (o.*m)(reinterpret_cast<HWND>(wParam));
    return 0;
  }
};

// void EvSize(uint sizeType, TSize& size)
struct SizeArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    TSize size(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    (o.*m)(static_cast<UINT>(wParam), size);
    return 0;
  }
};

// void EvMove(TPoint& clientOrigin)
struct PointArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM lParam) {
    TPoint point = PointOf(lParam);
    (o.*m)(point);
    return 0;
  }
};

// void EvLButtonDown(uint modKeys, TPoint& point), and the non-client forms
// (hit-test code, screen point).
struct KeysAndPoint {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    TPoint point = PointOf(lParam);
    (o.*m)(static_cast<UINT>(wParam), point);
    return 0;
  }
};

// void EvKeyDown(uint key, uint repeatCount, uint flags)
struct KeyArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    const auto bits = static_cast<std::uint32_t>(lParam);
    (o.*m)(static_cast<UINT>(wParam), static_cast<UINT>(bits & 0xFFFF), static_cast<UINT>(bits >> 16));
    return 0;
  }
};

// void EvHScroll(uint scrollCode, uint thumbPos, HWND hWndCtl)
struct ScrollArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(static_cast<SHORT>(HIWORD(wParam))),
           reinterpret_cast<HWND>(lParam));
    return 0;
  }
};

// bool EvEraseBkgnd(HDC)
struct DcArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    return static_cast<LRESULT>((o.*m)(reinterpret_cast<HDC>(wParam)));
  }
};

// HBRUSH EvCtlColor(HDC dc, HWND child, uint ctlType): the control type is
// the message's distance from WM_CTLCOLORMSGBOX (CTLCOLOR_*).
template <UINT Message>
struct CtlColorArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    return reinterpret_cast<LRESULT>(
        (o.*m)(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), Message - WM_CTLCOLORMSGBOX));
  }
};

// void EvParentNotify(uint event, uint childHandleOrX, uint childIDOrY)
struct ParentNotifyArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    const UINT event = LOWORD(wParam);
    if (event == WM_CREATE || event == WM_DESTROY) {
      (o.*m)(event, static_cast<UINT>(static_cast<std::uintptr_t>(lParam)), static_cast<UINT>(HIWORD(wParam)));
    } else {
      (o.*m)(event, static_cast<UINT>(GET_X_LPARAM(lParam)), static_cast<UINT>(GET_Y_LPARAM(lParam)));
    }
    return 0;
  }
};

// void EvInitMenu(HMENU)
struct MenuArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    (o.*m)(reinterpret_cast<HMENU>(wParam));
    return 0;
  }
};

// void EvInitMenuPopup(HMENU popup, uint index, bool sysMenu)
struct InitMenuPopupArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(reinterpret_cast<HMENU>(wParam), static_cast<UINT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
           HIWORD(static_cast<std::uintptr_t>(lParam)) != 0);
    return 0;
  }
};

// void EvMenuSelect(uint menuItemId, uint flags, HMENU menu)
struct MenuSelectArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(HIWORD(wParam)), reinterpret_cast<HMENU>(lParam));
    return 0;
  }
};

// void EvEnterIdle(uint source, HWND hWndDlg)
struct EnterIdleArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(static_cast<UINT>(wParam), reinterpret_cast<HWND>(lParam));
    return 0;
  }
};

// void EvWinIniChange(char* section)
struct TextArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM lParam) {
    (o.*m)(reinterpret_cast<char*>(lParam));
    return 0;
  }
};

// bool EvCopyData(HWND sender, COPYDATASTRUCT* data)
struct CopyDataArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    return static_cast<LRESULT>((o.*m)(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam)));
  }
};

// void EvSysCommand(uint cmdType, TPoint& point)
struct SysCommandArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    TPoint point = PointOf(lParam);
    (o.*m)(static_cast<UINT>(wParam), point);
    return 0;
  }
};

// void EvMDIActivate(HWND activated, HWND deactivated), as a child receives
// it (wParam the one losing, lParam the one gaining).
struct MdiActivateArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(reinterpret_cast<HWND>(lParam), reinterpret_cast<HWND>(wParam));
    return 0;
  }
};

// void EvEnable(bool), bool EvNCActivate(bool): a flag in wParam.
struct FlagArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    if constexpr (std::is_void_v<decltype((o.*m)(true))>) {
      (o.*m)(wParam != 0);
      return 0;
    } else {
      return static_cast<LRESULT>((o.*m)(wParam != 0));
    }
  }
};

// void EvShowWindow(bool show, uint status)
struct ShowWindowArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(wParam != 0, static_cast<UINT>(lParam));
    return 0;
  }
};

// void EvActivate(uint active, bool minimized, HWND other)
struct ActivateArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    (o.*m)(static_cast<UINT>(LOWORD(wParam)), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam));
    return 0;
  }
};

// int EvCreate(CREATESTRUCT&)
struct CreateArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM lParam) {
    return static_cast<LRESULT>((o.*m)(*reinterpret_cast<CREATESTRUCT*>(lParam)));
  }
};

// bool EvSetCursor(HWND window, uint hitTest, uint mouseMsg)
struct SetCursorArgs {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM lParam) {
    return static_cast<LRESULT>((o.*m)(reinterpret_cast<HWND>(wParam),
                                       static_cast<UINT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                       static_cast<UINT>(HIWORD(static_cast<std::uintptr_t>(lParam)))));
  }
};

// A WM_NOTIFY handler: R Method(TRecord&), the record in lParam.
template <class Record>
struct NotifyRecord {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM, LPARAM lParam) {
    auto& record = *reinterpret_cast<Record*>(lParam);
    if constexpr (std::is_void_v<decltype((o.*m)(record))>) {
      (o.*m)(record);
      return 0;
    } else {
      return static_cast<LRESULT>((o.*m)(record));
    }
  }
};

// A child notification with its code: void Method(uint notifyCode).
struct NotifyCodeArg {
  template <class O, class M>
  static LRESULT Call(O& o, M m, WPARAM wParam, LPARAM) {
    (o.*m)(static_cast<UINT>(wParam));
    return 0;
  }
};

template <class Object, auto Member, class Form>
LRESULT Cracked(void* object, WPARAM wParam, LPARAM lParam) {
  return Form::Call(*static_cast<Object*>(object), Member, wParam, lParam);
}

}  // namespace owl::internal
