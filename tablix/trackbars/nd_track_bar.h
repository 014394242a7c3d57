// TNDTrackBar: the slider of the neutral density. Two wheels of eight slots
// on axis Y, turned by one motor; the settings give the 64 slot pairs sorted
// from the densest to the clearest (SetNDList); the slider has one position
// per distinct density. A change of position plans and performs the wheel
// moves that bring both wheels to the new pair.
//
// Those moves wait for the controller while pumping messages, so the user
// may change the position meanwhile (keys held, the mouse): such a change is
// not started inside the moves under way but taken up when they end, from
// the slots they reached, the latest change only. Once the wheels stand they
// are where the slider and the slot boxes say.
//
// A wheel command that gets no reply leaves the wheels where nobody knows:
// the bar then re-homes before its next move and says so in
// LastMoveUnconfirmed.
// A homing while the moves run (the controller initialised again, a new
// home offset) leaves them where their plan does not know: their steps left
// are dropped, and the bar homes again before it goes on.
//
// What it asks of the controller goes through a transport object chosen
// where the controller is assigned: the two-axis controller's in
// nd_track_bar_usb.cpp, an older serial controller's in
// nd_track_bar_serial.cpp. The slot boxes follow the wheels on the two-axis
// controller only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tablix/motion/motor1.h"
#include "tablix/motion/stage_motor.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "components/shared/spin_edits/i_spin_edit.h"
#include "tablix/trackbars/stage_errors.h"

namespace tablix {

class TNDTrackBar : public TMotor {
 public:
  static constexpr DWORD kReplyWaitMs = 8000;
  static constexpr DWORD kHomeWaitMs = 8000;
  static constexpr int kCombinations = 64;
  using NDList = std::array<NDCombined, kCombinations>;

  explicit TNDTrackBar(vcl::TComponent* AOwner);
  TNDTrackBar(vcl::TComponent* AOwner, TMotor1* motor);
  ~TNDTrackBar() override;
  std::string ClassName() const override { return "TNDTrackBar"; }

  components::shared::TDSpinEdit* SpinEdit = nullptr;
  components::shared::TISpinEdit* EditWheelA = nullptr;
  components::shared::TISpinEdit* EditWheelB = nullptr;
  std::int32_t StepsIndex() const { return steps_index_; }
  void SetStepsIndex(std::int32_t n) { steps_index_ = n; }
  std::int32_t HomeOffset() const { return home_offset_; }
  void SetHomeOffset(std::int32_t n);

  int NDPosition() const;
  void SetNDPosition(int index);
  double NDValue() const;
  void SetNDValue(double value);
  int WheelA() const;
  void SetWheelA(int slot);
  int WheelB() const;
  void SetWheelB(int slot);

  TMotor1* NewMotor() const { return new_motor_; }
  void SetNewMotor(TMotor1* motor);
  void SetOldMotor();
  // Copies another wheel bar: its controller (the copy now hears the
  // replies), state, combinations, slots and position.
  void Assign(const TNDTrackBar& source);

  void SetNDList(const NDList& list);
  const NDList& GetNDList() const { return list_; }
  int Count() const { return count_; }
  // The list index a slider position stands for (-1 beyond the count).
  int NDPositionAt(int position) const { return position >= 0 && position < kCombinations ? table_[position] : -1; }
  bool InitMotor(bool& calibrate);
  void Home();
  void SetWheels();
  void SendAndWait(const std::string& text);
  void CheckRegistry();
  void CloseShutter();
  void UnCloseShutter();
  void SetEnabled(bool enabled) override;
  bool Initialized() const { return initialized_; }
  int CurrentA() const { return slot_a_; }
  int CurrentB() const { return slot_b_; }
  // The last wheel move had a command without a reply; the wheels are
  // re-homed before the next move.
  bool LastMoveUnconfirmed() const { return unconfirmed_; }
  vcl::TNotifyEvent OnUnconfirmed;

  // The spin buttons let go: at Min or Max the change handler runs.
  void SpinMouseUp();

 protected:
  // The controller going: the bar stops using it.
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void Loaded() override;
  void Changed() override;
  void Notify(vcl::TMessage& Message) override;

 private:
  // The controller's side of the bar's operations, on the two-axis
  // controller (nd_track_bar_usb.cpp) or an older serial one
  // (nd_track_bar_serial.cpp); chosen where the controller is assigned. The
  // bar calls it only while the controller is present.
  class Transport {
   public:
    virtual ~Transport() = default;
    static std::unique_ptr<Transport> Usb(TNDTrackBar& bar);
    static std::unique_ptr<Transport> Serial(TNDTrackBar& bar);
    // The same kind of controller for a copy of the bar.
    virtual std::unique_ptr<Transport> For(TNDTrackBar& bar) const = 0;
    virtual bool Present() const = 0;
    // InitMotor's motion settings, before the homing.
    virtual void SendRates() = 0;
    // Homes the wheel axis and ends in AtHome; throws EWheelError
    // kCancelled or kNotResponding when cancelled or too slow.
    virtual void Home() = 0;
    // SetWheels' turns from the slots the wheels are at to (a1, b1); false:
    // the port failed and the wheels' slots are not known to have changed.
    virtual bool Turn(int a1, int b1) = 0;
  };
  class UsbTransport;
  class SerialTransport;

  bool Present() const { return transport_->Present(); }
  // The end of a homing on either path: slots 0 and 0, position 0.
  void AtHome();
  // The thumb to `position` without the change handler: the wheels are there.
  void ShowPosition(int position);
  void ChangeHandler();
  // One planned move from the slots the wheels are at to the slider's pair
  // (homing first when those slots are not known).
  void TurnToPosition();
  void HookSpinRelease();
  // Uses `motor` and counts its Y replies; the last controller's count ends.
  void HearMotor(TMotor1* motor);
  int DensityIndex(int position) const;

  std::unique_ptr<Transport> transport_ = Transport::Serial(*this);  // until a TMotor1 is given
  NDList list_{};
  std::array<std::int32_t, kCombinations> table_{};
  int count_ = 1;
  bool initialized_ = false;
  TMotor1* new_motor_ = nullptr;
  std::int32_t steps_index_ = 25;
  std::int32_t home_offset_ = 0;
  std::int32_t first_rate_ = 3;
  std::int32_t rate_ = 5;
  std::int32_t slope_ = 180;
  DWORD pause_ms_ = 500;
  int saved_position_ = 0;
  int y_replies_ = 0;
  int slot_a_ = 0;
  int slot_b_ = 0;
  bool quiet_ = false;
  bool missed_ = false;
  bool unconfirmed_ = false;
  bool turning_ = false;  // SetWheels is under way
  bool pending_ = false;  // the position changed while it was
  int wanted_ = 0;        // the position then
  int homes_ = 0;         // homings so far: one during a move leaves its slots unknown
};

}  // namespace tablix
