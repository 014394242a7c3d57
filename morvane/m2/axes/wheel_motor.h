// TMotorY: the two eight-slot filter wheels A and B, turned by one motor on
// the controller's Y axis. A clockwise turn moves wheel A alone until it
// meets wheel B and then carries B along; a counter-clockwise turn moves A
// alone. So the wheel rule (WheelTurns) sets any pair of slots with at most
// one turn each way. Slots count in one frame for both wheels: A at the same
// slot as B stands where B stands. What a slot holds is the ND list's
// business (nd_list.h); this knows slot numbers only.
//
//   TMotorY wheels(bar);
//   wheels.FindController();
//   bool calibrated = true;
//   wheels.InitMotor(m2.StepsIndex, m2.HomeOffset, calibrated);  // homes them: slots 0 and 0
//   wheels.GoTo(3, 1);
//
// Every wait is bounded by kWheelMoveLimitMs (axis_waits.h); wheels still
// turning then are stopped and reported "Filter Wheel Motor Not Responding.
// Filter Wheel Disabled." Controller failures (xCOMM) end in a false result
// and leave the slots the motor knows unchanged.
#pragma once

#include <cstdint>

#include "morvane/m2/axes/motor_base.h"

namespace morvane::m2 {

// One move of the wheels: motor steps clockwise, then counter-clockwise.
struct WheelTurn {
  int cw = 0;
  int ccw = 0;
  bool operator==(const WheelTurn&) const = default;
};

// The turns from slots (a0, b0) to (a, b), slots 0..7, `steps_per_slot` apart.
WheelTurn WheelTurns(int a0, int b0, int a, int b, int steps_per_slot);

}  // namespace morvane::m2

class TMotorY : public TMotor {
 public:
  explicit TMotorY(TWindow* parent);  // reads the registry

  // Finds the controller; when installed, opens it with the motion defaults
  // of its kind and resets it.
  void FindController() override;

  // Initialises and homes the wheels; `calibrate` in: offer Cancel, out: the
  // wheels are usable (unchanged without a controller). Always true.
  bool InitMotor(int stepsindex, int homeoffset, bool& calibrate);
  // Homes the wheels: both to slot 0. False when the controller failed, the
  // user cancelled or the wheels did not stand in time.
  bool Home();
  // Turns the wheels to the slot pair (0..7 each); false when the controller
  // failed, the wheels did not stand in time or a slot is out of range.
  bool GoTo(int wheelA, int wheelB);

  std::int32_t PAUSE_Y = 0;  // settling pause after a move, ms
  std::int32_t HOMERATE_Y = 0;
  std::int32_t FIRSTRATE_Y = 0;
  std::int32_t RATE_Y = 0;
  double SLOPE_Y = 0.0;
  std::int32_t StepsIndex = 0;  // motor steps from one slot to the next
  std::int32_t HomeOffset = 0;  // clockwise steps from home to slot 0
  std::int32_t WheelA = 0;      // the slots the wheels stand at
  std::int32_t WheelB = 0;

 private:
  void CheckRegistry();
  // Waits for a turn to end; false (reported) when it did not in time.
  bool WaitTurn();
};
