/*
 * Keeps an ordered list of window messages as the message hook reports them, and hands out copies.
 * A recorder is registered from construction to destruction; an event that passes the filter of
 * its mode is marked as posted or sent and appended under a mutex that the readers take too.
 */
#include "testing/message_recorder.h"

#include <ios>

namespace testing_kit {

// The message number is in hex, the parameters in decimal: a wParam of 0x1440 shows as 5184.
void PrintTo(const RecordedMessage& record, std::ostream* out) {
  *out << (record.delivery == Delivery::kPosted ? "Posted(" : "Sent(") << record.hwnd << ", 0x" << std::hex
       << record.message << std::dec << ", " << record.wParam << ", " << record.lParam << ")";
}

MessageRecorder::MessageRecorder(Mode mode) : mode_(mode) { winlayer::AddMessageHook(this); }

MessageRecorder::~MessageRecorder() { winlayer::RemoveMessageHook(this); }

void MessageRecorder::OnMessage(winlayer::MessageEvent event, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Delivery delivery;
  // A posted message can be reported twice, when posted and when dispatched; each mode drops one
  // of the two, so it is listed once.
  switch (event) {
    case winlayer::MessageEvent::kPosted:
      if (mode_ == Mode::kReceived) return;
      delivery = Delivery::kPosted;
      break;
    case winlayer::MessageEvent::kDispatched:
      if (mode_ == Mode::kPostsAndSends) return;
      delivery = Delivery::kPosted;
      break;
    case winlayer::MessageEvent::kSent:
    default:
      delivery = Delivery::kSent;
      break;
  }
  std::lock_guard lock(mutex_);
  records_.push_back(RecordedMessage{hwnd, message, wParam, lParam, delivery});
}

std::vector<RecordedMessage> PostsOf(const std::vector<RecordedMessage>& records) {
  std::vector<RecordedMessage> posts;
  for (const RecordedMessage& record : records) {
    if (record.delivery == Delivery::kPosted) posts.push_back(record);
  }
  return posts;
}

std::vector<RecordedMessage> MessageRecorder::All() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<RecordedMessage> MessageRecorder::For(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedMessage> result;
  for (const RecordedMessage& record : records_) {
    if (record.hwnd == hwnd) result.push_back(record);
  }
  return result;
}

// Takes no lock itself: For does, and one thread must not lock a std::mutex twice.
std::vector<UINT> MessageRecorder::NumbersFor(HWND hwnd) const {
  std::vector<UINT> numbers;
  for (const RecordedMessage& record : For(hwnd)) numbers.push_back(record.message);
  return numbers;
}

void MessageRecorder::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace testing_kit
