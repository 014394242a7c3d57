// The progress window of long operations (loading and saving frame sets,
// making a gain frame): dialog resource 25000 with a text and a gauge, shown
// on the MDI client while the operation runs and closed when it is deleted.
//
//   std::unique_ptr<morvane::StatusOpServices> status =
//       morvane::MakeStatusOp({client, morvane::kStatusOpResource, "File | Load Status"});
//   status->SetValue(40);  // percent; the window repaints at once
//
// The application installs the maker of the real window; tests install their
// own. Without one the operations run with a window that shows nothing.
#pragma once

#include <functional>
#include <memory>

#include "morvane/config/config_services.h"

namespace morvane {

inline constexpr int kStatusOpResource = 25000;

class StatusOpServices {
 public:
  virtual ~StatusOpServices() = default;
  // Moves the gauge to `percent` (0..100) and repaints the window.
  virtual void SetValue(int percent) = 0;
};

struct StatusOpRequest {
  MDIClientServices* client;
  int resource;
  const char* title;
};

using StatusOpMaker = std::function<std::unique_ptr<StatusOpServices>(const StatusOpRequest& request)>;

// Installs a maker for the whole process and returns the one it replaces; an
// empty maker restores the default.
StatusOpMaker SetStatusOpMaker(StatusOpMaker maker);

// A shown progress window; never null.
std::unique_ptr<StatusOpServices> MakeStatusOp(const StatusOpRequest& request);

}  // namespace morvane
