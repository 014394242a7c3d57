// TLoadStatus: the progress window shown while the capture component saves or
// loads a frame data file. It has no buttons and no way to cancel: the caller
// captions it, moves its bar, repaints it with Update and frees it.
//
//   auto status = std::make_unique<TLoadStatus>(capture);
//   status->SetCaption("Loading " + file);
//   status->Show();
//   status->ProgressBar->SetPosition(50);
//   status->Update();
#pragma once

#include <string>

#include "platform/vcl/bars.h"
#include "platform/vcl/forms.h"

namespace components::capture {

class TLoadStatus : public vcl::TForm {
 public:
  explicit TLoadStatus(vcl::TComponent* owner);
  std::string ClassName() const override { return "TLoadStatus"; }

  vcl::TProgressBar* ProgressBar;  // owned by the form
};

}  // namespace components::capture
