// TConfig: the notifications to the MDI client.
#include "morvane/config.h"

// FIXME: post and send through the window layer's message queues once they are in.
void TConfig::PostNotification(UINT) {}

void TConfig::SendNotification(UINT) {}
