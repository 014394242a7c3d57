// TFloatingFrame: a frame window with a small caption (a tool window) that
// floats over its owner: a pop-up with a thin border and a close box, usually
// shrunk to its client. The caption-height setting is kept for callers that
// give one (the small caption is the layer's own); a pop-up palette is not
// offered.
//
//   auto* text = new TStatic(nullptr, 0, "1 to 5", 0, 0, 60, 14);
//   TFloatingFrame frame(nullptr, "Input Range", text, true);
//   frame.Attr.X = 100; frame.Attr.Y = 80;
//   frame.Create();
#pragma once

#include "platform/owl/frame_window.h"

class TFloatingFrame : public TFrameWindow {
 public:
  TFloatingFrame(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
                 bool shrinkToClient = false, int captionHeight = 0, bool popupPalette = false,
                 TModule* module = nullptr);

  int GetCaptionHeight() const { return CaptionHeight; }

 protected:
  int CaptionHeight;
};
