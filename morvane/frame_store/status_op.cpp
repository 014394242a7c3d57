/*
 * Holds one replaceable maker for the process and falls back to a silent window when that maker is
 * empty or returns null.
 */
#include "morvane/frame_store/status_op.h"

#include <utility>

namespace morvane {
namespace {

// Built on first call, so a maker can be installed even during static initialisation.
StatusOpMaker& status_op_maker() {
  static StatusOpMaker maker;
  return maker;
}

// Stands in for the window until one is installed.
class HiddenStatusOp : public StatusOpServices {
 public:
  void SetValue(int) override {}
};

}  // namespace

StatusOpMaker SetStatusOpMaker(StatusOpMaker maker) { return std::exchange(status_op_maker(), std::move(maker)); }

std::unique_ptr<StatusOpServices> MakeStatusOp(const StatusOpRequest& request) {
  std::unique_ptr<StatusOpServices> status;
  // Calling an empty std::function would throw std::bad_function_call, hence the test first.
  if (status_op_maker()) status = status_op_maker()(request);
  if (!status) status = std::make_unique<HiddenStatusOp>();
  return status;
}

}  // namespace morvane
