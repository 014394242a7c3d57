// A scripted message-box handler for tests. While it lives, every MessageBox of
// the process is recorded (owner, text, caption, flags, in order) and answered
// from the script. A box that comes when the script is empty is unexpected: it
// fails the current test with its caption and text and gets its default
// button's answer. Tests that use it link `ui`.
//
//   testing_kit::ScriptedMessageBoxes boxes;
//   boxes.Answer(IDNO);
//   ... code that asks "Keep this frame?" ...
//   ASSERT_EQ(boxes.shown().size(), 1u);
//   EXPECT_EQ(boxes.shown()[0].caption, "New Data Frame");
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/message_box.h"

namespace testing_kit {

class ScriptedMessageBoxes {
 public:
  ScriptedMessageBoxes() : scope_([this](const ui::MessageBoxRequest& box) { return Show(box); }) {}
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // Queues the answer for the next box.
  void Answer(int id) {
    std::lock_guard lock(mutex_);
    answers_.push_back(id);
  }

  // The boxes shown so far, in order.
  std::vector<ui::MessageBoxRequest> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

  // Answers queued but not yet taken by a box.
  size_t unused_answers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
  }

 private:
  int Show(const ui::MessageBoxRequest& box) {
    std::unique_lock lock(mutex_);
    shown_.push_back(box);
    if (answers_.empty()) {
      lock.unlock();
      ADD_FAILURE() << "unexpected message box \"" << box.caption << "\": " << box.text;
      return ui::DefaultAnswer(box);
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<ui::MessageBoxRequest> shown_;
  ui::ScopedMessageBoxHandler scope_;  // last: installed after the state it uses exists
};

}  // namespace testing_kit
