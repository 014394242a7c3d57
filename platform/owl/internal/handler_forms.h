// How a response-table entry calls its member: one thunk per member-function
// shape, picked from the member's type. A new argument form (a window
// message that carries a size or a point, say) is one more HandlerForm
// specialisation with a Call that unpacks wParam and lParam for it.
#pragma once

#include <type_traits>

#include "platform/owl/command_enabler.h"
#include "platform/win/kernel/windef.h"

namespace owl::internal {

template <class R>
inline constexpr bool kIsResult = std::is_void_v<R> || std::is_integral_v<R>;

template <class Member>
struct HandlerForm {
  static_assert(sizeof(Member) == 0, "no dispatch form for this handler type: add a HandlerForm specialisation");
};

// A command: void CmFoo().
template <class Base>
struct HandlerForm<void (Base::*)()> {
  template <class Object>
  static LRESULT Call(Object& object, void (Base::*member)(), WPARAM, LPARAM) {
    (object.*member)();
    return 0;
  }
};

// A command enabler: void CeFoo(TCommandEnabler&), the enabler's address in
// lParam.
template <class Base>
struct HandlerForm<void (Base::*)(TCommandEnabler&)> {
  template <class Object>
  static LRESULT Call(Object& object, void (Base::*member)(TCommandEnabler&), WPARAM, LPARAM lParam) {
    (object.*member)(*reinterpret_cast<TCommandEnabler*>(lParam));
    return 0;
  }
};

// One integer, taken from wParam: a command that wants its id, a timer id.
template <class Base, class R, class A>
requires std::is_integral_v<A> && kIsResult<R>
struct HandlerForm<R (Base::*)(A)> {
  template <class Object>
  static LRESULT Call(Object& object, R (Base::*member)(A), WPARAM wParam, LPARAM) {
    if constexpr (std::is_void_v<R>) {
      (object.*member)(static_cast<A>(wParam));
      return 0;
    } else {
      return static_cast<LRESULT>((object.*member)(static_cast<A>(wParam)));
    }
  }
};

// Two integers, wParam and lParam: a plain message LRESULT EvFoo(WPARAM,
// LPARAM), or a notification such as long CcFoo(uint, long).
template <class Base, class R, class A1, class A2>
requires std::is_integral_v<A1> && std::is_integral_v<A2> && kIsResult<R>
struct HandlerForm<R (Base::*)(A1, A2)> {
  template <class Object>
  static LRESULT Call(Object& object, R (Base::*member)(A1, A2), WPARAM wParam, LPARAM lParam) {
    if constexpr (std::is_void_v<R>) {
      (object.*member)(static_cast<A1>(wParam), static_cast<A2>(lParam));
      return 0;
    } else {
      return static_cast<LRESULT>((object.*member)(static_cast<A1>(wParam), static_cast<A2>(lParam)));
    }
  }
};

// The entry's dispatcher. `object` is the handler as an `Object*` (the class
// whose table holds the entry); a member of a base class is reached through
// the ordinary derived-to-base conversion, and a virtual member reaches the
// most derived override.
template <class Object, auto Member>
LRESULT Thunk(void* object, WPARAM wParam, LPARAM lParam) {
  return HandlerForm<decltype(Member)>::Call(*static_cast<Object*>(object), Member, wParam, lParam);
}

}  // namespace owl::internal
