// TEventHandler: an object that answers messages and commands through a static
// response table, the base of the non-window handler objects and of windows.
//
// A response table is an ordered list of entries (message number, id, member):
// a menu command has message 0 and its command id, a command enabler has
// WM_COMMAND_ENABLE and its id, a plain message has its number and id 0. Find
// takes the first entry that matches both, and when none does goes on to the
// base class's table. Dispatch then calls the member: with wParam and lParam
// for a message, with nothing (or the id in wParam) for a command, and with
// the TCommandEnabler whose address is in lParam for an enabler. Both are
// public, so one object can offer a message to another:
//
//   TEventHandler::TEventInfo info(message);          // or (0, command id)
//   if (receiver->Find(info)) receiver->Dispatch(info, wParam, lParam);
//
// Declaring a table:
//
//   class TCapture : public TEventHandler {
//     ...
//     virtual void CmRunStop();
//     virtual LRESULT CcDisplayDone(WPARAM, LPARAM);
//     DECLARE_RESPONSE_TABLE(TCapture);
//   };
//   DEFINE_RESPONSE_TABLE1(TCapture, TEventHandler)
//     EV_COMMAND(10400, CmRunStop),
//     EV_MESSAGE(0x1402, CcDisplayDone),
//     EV_COMMAND_ENABLE(10400, CeRunStop),
//   END_RESPONSE_TABLE;
//
// An entry calls its member through the class it names, so a virtual member
// overridden in a derived class reaches the override. DECLARE_RESPONSE_TABLE
// leaves the class's access at public; put it last.
#pragma once

#include "platform/owl/command_enabler.h"
#include "platform/owl/internal/handler_forms.h"
#include "platform/win/message.h"

// The message number of command-enabler entries.
inline constexpr UINT WM_COMMAND_ENABLE = 0x7FFF;

struct TResponseTableEntry {
  UINT Msg;
  UINT Id;
  LRESULT (*Dispatcher)(void* object, WPARAM wParam, LPARAM lParam);  // null ends the table
  LPCSTR Registered = nullptr;  // a registered message's name; its number is looked up when matched
};

class TEventHandler {
 public:
  // An offer: which message (or command) is asked for, and, once Find has
  // matched it, which entry answers and for which object.
  class TEventInfo {
   public:
    explicit TEventInfo(UINT msg, UINT id = 0) : Msg(msg), Id(id) {}
    const UINT Msg;
    const UINT Id;
    void* Object = nullptr;
    const TResponseTableEntry* Entry = nullptr;
  };

  virtual ~TEventHandler() = default;

  // Looks the offer up in the tables of this object's class and its bases.
  virtual bool Find(TEventInfo& info);

  // Calls the entry that Find matched; 0 when nothing matched.
  LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam = 0);

 protected:
  // Looks through one class's table; `object` is this object as that class.
  static bool SearchEntries(void* object, const TResponseTableEntry* entries, TEventInfo& info);
};

// clang-format off
#define DECLARE_RESPONSE_TABLE(cls)                \
 public:                                           \
  bool Find(TEventInfo& info) override;            \
  using TMyClass = cls;                            \
  static const ::TResponseTableEntry ResponseTableEntries[]

#define DEFINE_RESPONSE_TABLE1(cls, base)                            \
  bool cls::Find(TEventInfo& info) {                                 \
    return SearchEntries(this, ResponseTableEntries, info) ||        \
           base::Find(info);                                         \
  }                                                                  \
  const ::TResponseTableEntry cls::ResponseTableEntries[] = {

#define DEFINE_RESPONSE_TABLE2(cls, base1, base2)                    \
  bool cls::Find(TEventInfo& info) {                                 \
    return SearchEntries(this, ResponseTableEntries, info) ||        \
           base1::Find(info) || base2::Find(info);                   \
  }                                                                  \
  const ::TResponseTableEntry cls::ResponseTableEntries[] = {

#define END_RESPONSE_TABLE {0, 0, nullptr} }

#define EV_COMMAND(id, method) \
  {0, static_cast<UINT>(id), &::owl::internal::Thunk<TMyClass, &TMyClass::method>}
#define EV_COMMAND_ENABLE(id, method) \
  {WM_COMMAND_ENABLE, static_cast<UINT>(id), &::owl::internal::Thunk<TMyClass, &TMyClass::method>}
#define EV_MESSAGE(msg, method) \
  {static_cast<UINT>(msg), 0, &::owl::internal::Thunk<TMyClass, &TMyClass::method>}
// A message registered under `name` (RegisterWindowMessage), dispatched as
// EV_MESSAGE; the number is looked up when a message is matched, so a table
// needs no layer at start-up.
#define EV_REGISTERED(name, method) \
  {0, 0, &::owl::internal::Thunk<TMyClass, &TMyClass::method>, name}
// clang-format on
