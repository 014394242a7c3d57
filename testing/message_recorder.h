// Records the message traffic in order, for tests that compare what was posted
// and sent with an expected list:
//
//   testing_kit::MessageRecorder recorder;
//   ... run the code under test ...
//   EXPECT_EQ(recorder.For(client), (std::vector<testing_kit::RecordedMessage>{
//       Posted(client, 0x1440, 0x1440, 0x1441), Sent(client, 0x1403, 0x1403, 7)}));
//
// By default a post is recorded when it is made and a sent message when the
// window procedure receives it. With Mode::kReceived the recorder lists what
// window procedures receive instead: sent messages, and posted ones (and
// generated WM_TIMER and WM_PAINT) when they are dispatched.
#pragma once

#include <mutex>
#include <ostream>
#include <vector>

#include "platform/win/message_hook.h"

namespace testing_kit {

enum class Delivery { kPosted, kSent };

struct RecordedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  Delivery delivery;
  bool operator==(const RecordedMessage&) const = default;
};

inline RecordedMessage Posted(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return RecordedMessage{hwnd, message, wParam, lParam, Delivery::kPosted};
}
inline RecordedMessage Sent(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return RecordedMessage{hwnd, message, wParam, lParam, Delivery::kSent};
}

// Readable failure output in gtest.
void PrintTo(const RecordedMessage& record, std::ostream* out);

// Only the posted ones of `records`, in order (what a queue delivers later).
std::vector<RecordedMessage> PostsOf(const std::vector<RecordedMessage>& records);

class MessageRecorder final : public winlayer::MessageHook {
 public:
  enum class Mode { kPostsAndSends, kReceived };

  explicit MessageRecorder(Mode mode = Mode::kPostsAndSends);
  ~MessageRecorder() override;  // no other thread may post or send by then
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<RecordedMessage> All() const;
  // Only the messages for one window (null: thread messages).
  std::vector<RecordedMessage> For(HWND hwnd) const;
  // The message numbers for one window, for tests that check order only.
  std::vector<UINT> NumbersFor(HWND hwnd) const;
  void Clear();

  void OnMessage(winlayer::MessageEvent event, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const Mode mode_;
  mutable std::mutex mutex_;
  std::vector<RecordedMessage> records_;
};

}  // namespace testing_kit
