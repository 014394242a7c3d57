// A scripted handler for modal dialogs, for tests. While it lives, every
// modal dialog of the process (DialogBox and its forms, the common dialogs,
// and real message boxes) is answered from the script instead of running:
// the step's actions set the dialog's controls, then its button is pressed
// (WM_COMMAND with BN_CLICKED, as a click would send it) and the dialog's own
// procedure decides what that does. When the press does not end the dialog
// (a check refused the values), the next step acts on the same dialog. Each
// dialog is recorded with the texts and check states its controls had when it
// came (what was transferred in) and when it went. A dialog that comes, or
// stays, when the script is empty is unexpected: it fails the current test
// and is cancelled. Tests that use it link `ui`.
//
//   testing_kit::ScriptedDialogs dialogs;
//   dialogs.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 101, "12.5"); });
//   dialogs.AnswerFileName("run.cfg");            // an Open or Save As dialog
//   dialogs.Cancel();
//   ... code that opens them ...
//   EXPECT_EQ(dialogs.shown()[0].caption, "Camera Settings");
//   EXPECT_EQ(dialogs.shown()[0].texts_in.at(101), "10.0");
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

namespace testing_kit {

class ScriptedDialogs {
 public:
  struct Shown {
    ui::ResourceName name;
    std::string caption;
    std::map<int, std::string> texts_in;   // control id -> text, as the dialog came
    std::map<int, UINT> checks_in;         // button id -> BM_GETCHECK, as it came
    std::map<int, std::string> texts_out;  // as it went
    int pressed = 0;                       // the button the script pressed
    std::optional<INT_PTR> ended_with;     // what the dialog's EndDialog gave, if it ended itself
  };

  ScriptedDialogs() : scope_([this](const ui::DialogRequest& request) { return Handle(request); }) {}
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // Answers the next dialog: `act` sets its controls, then button `id` is
  // pressed.
  void Answer(int id, std::function<void(HWND dialog)> act = {}) {
    std::lock_guard lock(mutex_);
    script_.push_back(Step{id, std::move(act), false});
  }
  void Cancel() { Answer(IDCANCEL); }
  // Answers an Open or Save As dialog with a file name (its name field).
  void AnswerFileName(std::string name) {
    Answer(IDOK, [name](HWND dialog) { SetDlgItemText(dialog, edt1, name.c_str()); });
  }
  // Lets the next dialog run for real (its loop, the user's input).
  void RunForReal() {
    std::lock_guard lock(mutex_);
    script_.push_back(Step{0, {}, true});
  }

  std::vector<Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::size_t unused_steps() const {
    std::lock_guard lock(mutex_);
    return script_.size();
  }

  // The texts of a dialog's controls by id (those without an id left out).
  static std::map<int, std::string> Texts(HWND dialog) {
    std::map<int, std::string> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = static_cast<int>(GetWindowLongPtr(child, GWLP_ID));
      if (id == -1 || id == 0xFFFF) continue;
      char text[1024] = "";
      GetWindowText(child, text, sizeof text);
      texts[id] = text;
    }
    return texts;
  }

 private:
  struct Step {
    int id;
    std::function<void(HWND)> act;
    bool real;
  };

  static std::map<int, UINT> Checks(HWND dialog) {
    std::map<int, UINT> checks;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const LRESULT code = SendMessage(child, WM_GETDLGCODE, 0, 0);
      const int id = static_cast<int>(GetWindowLongPtr(child, GWLP_ID));
      if ((code & DLGC_BUTTON) && !(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        checks[id] = static_cast<UINT>(SendMessage(child, BM_GETCHECK, 0, 0));
      }
    }
    return checks;
  }

  std::optional<INT_PTR> Handle(const ui::DialogRequest& request) {
    Shown shown{request.name, request.caption, Texts(request.dialog), Checks(request.dialog), {}, 0, std::nullopt};
    for (bool first = true;; first = false) {
      std::unique_lock lock(mutex_);
      if (script_.empty()) {
        shown_.push_back(shown);
        lock.unlock();
        ADD_FAILURE() << "unexpected dialog \"" << request.caption << "\"" << (first ? "" : " (still open)");
        return IDCANCEL;
      }
      Step step = std::move(script_.front());
      script_.pop_front();
      if (step.real && first) {
        shown_.push_back(shown);
        return std::nullopt;
      }
      lock.unlock();
      if (step.act) step.act(request.dialog);
      shown.pressed = step.id;
      if (IsWindow(request.dialog)) {
        SendMessage(request.dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(step.id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(request.dialog, step.id)));
      }
      if (IsWindow(request.dialog)) {
        shown.texts_out = Texts(request.dialog);
        shown.ended_with = ui::EndedWith(request.dialog);
      }
      if (shown.ended_with || !IsWindow(request.dialog)) {
        lock.lock();
        shown_.push_back(shown);
        return shown.ended_with.value_or(step.id);
      }
    }
  }

  mutable std::mutex mutex_;
  std::deque<Step> script_;
  std::vector<Shown> shown_;
  ui::ScopedDialogHandler scope_;  // last: installed after the state it uses exists
};

}  // namespace testing_kit
