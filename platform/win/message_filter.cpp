#include "platform/win/message_filter.h"

#include <utility>

namespace {

thread_local winlayer::MessageFilterProc thread_filter;

}  // namespace

BOOL CallMsgFilter(LPMSG msg, int code) {
  if (!msg || !thread_filter) return FALSE;
  // A filter that installs another while it runs keeps running as it was.
  const winlayer::MessageFilterProc filter = thread_filter;
  return filter(*msg, code) ? TRUE : FALSE;
}

namespace winlayer {

MessageFilterProc SetMessageFilter(MessageFilterProc filter) { return std::exchange(thread_filter, std::move(filter)); }

}  // namespace winlayer
