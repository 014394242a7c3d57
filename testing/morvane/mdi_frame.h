// An application with an MDI frame of a given size and its client, for tests
// of Morvane's MDI children before the program's own frame exists. The
// client stands for the MDI client of the configuration object's neighbours.
//
//   testing_kit::MdiFrame frame(800, 600);
//   auto* child = new TResults(*frame.client(), config, frames);   // owned by the client
#pragma once

#include "morvane/config/config_services.h"
#include "platform/owl/application.h"
#include "platform/owl/mdi_client.h"
#include "platform/owl/mdi_frame.h"

namespace testing_kit {

class MdiFrame {
 public:
  MdiFrame(int width, int height) {
    client_ = new TMDIClient;
    frame_ = new TMDIFrame("Morvane", TResId(), *client_);
    frame_->Attr.X = 0;
    frame_->Attr.Y = 0;
    frame_->Attr.W = width;
    frame_->Attr.H = height;
    app_.SetMainWindow(frame_);
    frame_->Create();
    frame_->ShowWindow(SW_SHOW);
  }
  ~MdiFrame() {
    if (frame_->GetHandle()) frame_->Destroy();
  }
  MdiFrame(const MdiFrame&) = delete;
  MdiFrame& operator=(const MdiFrame&) = delete;

  TMDIFrame* frame() const { return frame_; }
  TMDIClient* client() const { return client_; }
  TApplication& app() { return app_; }

 private:
  TApplication app_;
  TMDIClient* client_;
  TMDIFrame* frame_;
};

}  // namespace testing_kit
