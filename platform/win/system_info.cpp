/*
 * Answers screen-size queries from two process-wide atomics that start at the headless size; other
 * indexes give 0.
 */
#include "platform/win/system_info.h"

#include <atomic>

namespace {

std::atomic<int> screen_width{winlayer::kHeadlessScreenWidth};
std::atomic<int> screen_height{winlayer::kHeadlessScreenHeight};

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return screen_width.load();
    case SM_CYSCREEN:
      return screen_height.load();
    default:
      return 0;
  }
}

namespace winlayer {

// Two separate stores: a concurrent reader can pair the new width with the old height.
void SetScreenSize(int width, int height) {
  screen_width.store(width);
  screen_height.store(height);
}

}  // namespace winlayer
