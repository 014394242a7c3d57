// The manual run modes against the simulated bench, in this process on the
// virtual clock (the run base's bench fixture with a manual mode in the
// capture object's place), and an operator who answers the run's dialogs and
// boxes as a user at the bench would: reads the proposed location, moves the
// table there by hand, blocks and unblocks the beam.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/manual/manual_dialog.h"
#include "morvane/m2/manual/manual_real_time.h"
#include "morvane/m2/runs/tests/run_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "testing/message_pump.h"

namespace manual_test {

// A manual mode whose waits move the virtual clock from one deadline to the
// next.
template <class Mode>
class Waiting : public Mode {
 public:
  using Mode::Mode;
  void WaitForMessages() override {
    if (!testing_kit::PumpUntil([this] { return this->isDisplay || this->doException != 0; }, 600000)) {
      ADD_FAILURE() << "the frame waited for never came";
      this->doException = morvane::m2::kRequestAbort;
    }
  }
  void CollectFrame() override {
    ++collected;
    if (at_collect) at_collect();
    Mode::CollectFrame();
  }
  bool OutsideClientConnected() override { return outside_client; }
  LRESULT OfferOutsideClient(UINT message) override {
    offers.push_back(message);
    return answer ? answer() : 0;
  }
  std::function<void()> at_collect;  // before each result is taken
  bool outside_client = false;
  std::function<LRESULT()> answer;  // the main window's answer to an offer
  std::vector<UINT> offers;
  bool running() const { return this->isRunning; }
  int collected = 0;  // results taken
  int current_frame() const { return this->CurrentFrame; }
};
using TestManual = Waiting<TManualMode>;
using TestRealTime = Waiting<TManualRealTime>;

// The user at the bench. Every modal dialog and message box of the run comes
// here; what is not a known question fails the test.
class Operator {
 public:
  explicit Operator(sim::Bench* bench)
      : bench_(bench),
        dialogs_([this](const ui::DialogRequest& r) { return Dialog(r); }),
        boxes_([this](const ui::MessageBoxRequest& r) { return Box(r); }) {}

  void Block() { bench_->optical_bench().set_attenuation(20.0); }
  void Unblock() { bench_->optical_bench().set_attenuation(0.0); }

  // At each position dialog: returns the button pressed.
  std::function<int(HWND dialog)> at_position;
  // At each run question (the run dialog) first: returns the button, or 0
  // to leave it to the operator's habits below.
  std::function<int(const std::string& message)> at_question;
  // At each message box first: returns the answer, or 0 to leave it to the
  // operator's habits below.
  std::function<int(const ui::MessageBoxRequest&)> at_box;
  // Keep this frame? answers, in order (Yes once they run out).
  std::vector<int> keep;

  std::vector<std::string> seen;  // captions and texts in order

 private:
  std::optional<INT_PTR> Press(HWND dialog, int id) {
    if (IsWindow(dialog)) {
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    return ui::EndedWith(dialog).value_or(id);
  }
  std::optional<INT_PTR> Dialog(const ui::DialogRequest& r) {
    char text[512] = "";
    GetDlgItemText(r.dialog, kRunChoiceMessage, text, sizeof text);
    seen.push_back(r.caption + ": " + text);
    if (r.caption == "Manual Capture Control") return Press(r.dialog, at_position ? at_position(r.dialog) : 1);
    const std::string message = text;
    if (at_question) {
      if (const int button = at_question(message)) return Press(r.dialog, button);
    }
    if (message.starts_with("Please block the beam.")) {
      Block();
      return Press(r.dialog, morvane::m2::kButtonRetry);
    }
    if (message.starts_with("Minimum pixel value is less than 1.")) return Press(r.dialog, IDCANCEL);  // Continue
    ADD_FAILURE() << "unexpected dialog " << r.caption << ": " << message;
    return Press(r.dialog, morvane::m2::kButtonAbort);
  }
  int Box(const ui::MessageBoxRequest& r) {
    seen.push_back(r.caption + ": " + r.text);
    if (at_box) {
      if (const int answer = at_box(r)) return answer;
    }
    if (r.text == "Please Unblock the Beam.") {
      Unblock();
      return IDOK;
    }
    if (r.text == "Keep this frame?") {
      if (keep.empty()) return IDYES;
      const int answer = keep.front();
      keep.erase(keep.begin());
      return answer;
    }
    ADD_FAILURE() << "unexpected box " << r.caption << ": " << r.text;
    return IDCANCEL;
  }

  sim::Bench* bench_;
  ui::ScopedDialogHandler dialogs_;
  ui::ScopedMessageBoxHandler boxes_;
};

class ManualBench : public runs_test::RunTest {
 protected:
  ~ManualBench() override {
    if (manual_) client_.Remove(manual_.get());
    manual_.reset();
    testing_kit::PumpWaiting();
  }

  // The bench and a manual mode of type `Mode` as the capture object, with
  // M2 settings of a manual run from `m2`.
  template <class Mode>
  Mode* BuildManual(const sim::BenchSettings& settings, const std::function<void(M2Struct&)>& m2) {
    BuildRun(settings);
    if (HasFatalFailure()) return nullptr;
    client_.Remove(mode_.get());
    mode_.reset();
    M2Struct record = config_->GetM2();
    record.M2Mode = 0;
    m2(record);
    config_->SetM2(record);
    auto mode = std::make_unique<Mode>(&client_, config_.get(), config_->GetVxD(), store_.get(), compute_.get(), true);
    Mode* made = mode.get();
    manual_ = std::move(mode);
    for (TEventHandler* h : {static_cast<TEventHandler*>(compute_.get()), static_cast<TEventHandler*>(config_.get()),
                             static_cast<TEventHandler*>(results_.get())}) {
      client_.Remove(h);
    }
    for (TEventHandler* h : {static_cast<TEventHandler*>(manual_.get()), static_cast<TEventHandler*>(compute_.get()),
                             static_cast<TEventHandler*>(config_.get()), static_cast<TEventHandler*>(results_.get())}) {
      client_.Add(h);
    }
    testing_kit::PumpWaiting();
    return made;
  }

  // The table position a location text of the dialog names (mm).
  static double Millimetres(HWND dialog) {
    char text[32] = "";
    GetDlgItemText(dialog, kManualZLocation, text, sizeof text);
    return std::atof(text);
  }
  static bool Lit(HWND dialog, int lamp) { return (GetWindowLong(GetDlgItem(dialog, lamp), GWL_STYLE) & WS_VISIBLE); }

  std::unique_ptr<TManualMode> manual_;
};

}  // namespace manual_test
