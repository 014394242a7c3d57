// TConfig: the notifications to the MDI client, (N, N, 0): the message number
// stands in the first parameter too.
#include "morvane/config/config.h"
#include "platform/win/post.h"
#include "platform/win/send.h"

void TConfig::PostNotification(UINT message) {
  if (Client) PostMessage(Client->ClientHandle(), message, message, 0);
}

void TConfig::SendNotification(UINT message) {
  if (Client) SendMessage(Client->ClientHandle(), message, message, 0);
}
