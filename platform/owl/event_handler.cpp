#include "platform/owl/event_handler.h"

bool TEventHandler::Find(TEventInfo&) { return false; }

LRESULT TEventHandler::Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
  if (!info.Entry || !info.Object) return 0;
  return info.Entry->Dispatcher(info.Object, wParam, lParam);
}

bool TEventHandler::SearchEntries(void* object, const TResponseTableEntry* entries, TEventInfo& info) {
  for (const TResponseTableEntry* entry = entries; entry->Dispatcher; ++entry) {
    if (entry->Msg == info.Msg && entry->Id == info.Id) {
      info.Object = object;
      info.Entry = entry;
      return true;
    }
  }
  return false;
}
