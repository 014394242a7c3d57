/*
 * Matches messages and commands against static response tables. Find records the matching object
 * and entry in the TEventInfo through SearchEntries, and Dispatch uses just those two, so it does
 * nothing useful until a Find has succeeded.
 */
#include "platform/owl/event_handler.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win/kernel/layer_home.h"
#include "platform/win/registered_message.h"

namespace {

// Registered numbers belong to a layer home; tests change homes, so the
// cache is keyed by both.
UINT RegisteredNumber(LPCSTR name) {
  static std::mutex mutex;
  static auto* cache = new std::map<std::pair<std::string, std::string>, UINT>;  // lives until exit
  std::pair<std::string, std::string> key{winlayer::LayerHome().string(), name};
  std::lock_guard lock(mutex);
  auto found = cache->find(key);
  if (found != cache->end()) return found->second;
  const UINT number = RegisterWindowMessage(name);
  // A failed registration is not cached, so the next lookup tries again.
  if (number != 0) cache->emplace(std::move(key), number);
  return number;
}

}  // namespace

// Ends the chain of base-class calls that the table macros build.
bool TEventHandler::Find(TEventInfo&) { return false; }

LRESULT TEventHandler::Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
  if (!info.Entry || !info.Object) return 0;
  return info.Entry->Dispatcher(info.Object, wParam, lParam);
}

bool TEventHandler::SearchEntries(void* object, const TResponseTableEntry* entries, TEventInfo& info) {
  for (const TResponseTableEntry* entry = entries; entry->Dispatcher; ++entry) {
    // Registered message numbers start at 0xC000; testing that first spares ordinary messages the
    // locked name lookup.
    const bool match = entry->Registered
                           ? info.Id == 0 && info.Msg >= 0xC000 && RegisteredNumber(entry->Registered) == info.Msg
                           : entry->Msg == info.Msg && entry->Id == info.Id;
    if (match) {
      info.Object = object;
      info.Entry = entry;
      return true;
    }
  }
  return false;
}
