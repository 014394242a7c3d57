// TFrameBuffer: the settings notifications the MDI client relays to the store.
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"

DEFINE_RESPONSE_TABLE1(TFrameBuffer, TEventHandler)
EV_MESSAGE(morvane::kColorScaleChanged, CcUpdateConfig), EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig), EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kMiscChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kResultsReady, CcUpdateConfig), END_RESPONSE_TABLE;

LRESULT TFrameBuffer::CcUpdateConfig(WPARAM wp, LPARAM lp) {
  Capture = Config->GetCapture();
  switch (wp) {
    case morvane::kColorScaleChanged:
    case morvane::kDisplayChanged:
      MakeLUT();
      break;
    case morvane::kCameraChanged:
      CameraChanged();
      break;
    case morvane::kCaptureChanged:
      UpdateGenericHeader();
      break;
    case morvane::kMiscChanged:
      CommentChanged();
      break;
    case morvane::kResultsReady:
      if (lp == morvane::kStageGauss && Capture.ReferenceSource == morvane::reference_source::kAutoGauss) {
        SetReference(morvane::reference_source::kAutoGauss, Config->GetResults(true).FrameNumber);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Another camera file, camera window or resolution makes every frame anew (the
// frames and the display bitmap follow the new camera); a change of the frame
// count alone keeps them.
void TFrameBuffer::CameraChanged() {
  const CameraStruct camera = Config->GetCamera();
  const CameraSpecialStruct special = Config->GetCameraSpecial();
  if (!Config->CompareCamera(Camera, CameraSpecial) || camera.Resolution != Camera.Resolution) {
    Camera = camera;
    CameraSpecial = special;
    DeallocateFrameBuffer();
    AllocateFrameBuffer();
    Config->SetCurrentFrame(1);
  } else if (camera.NumberFrames != Camera.NumberFrames) {
    Camera = camera;
  }
}

// A sticky comment for all frames goes into frames 1..n once, for the current
// frame into that one once; for all and future frames it keeps going in on
// every later change.
void TFrameBuffer::CommentChanged() {
  Misc = Config->GetMisc();
  const int mode = Misc.StickyComment;
  if (mode == morvane::sticky_comment::kNone) return;
  const int first = mode == morvane::sticky_comment::kCurrentFrame ? Config->GetCurrentFrame() : 1;
  const int last = mode == morvane::sticky_comment::kCurrentFrame ? first : Config->GetMaxNumberFrames();
  const std::size_t length = strnlen(Misc.CommentLine, sizeof Misc.CommentLine - 1);
  for (int frame = first; frame <= last; ++frame) {
    TFrame<short>* target = GetFramePtr(frame);
    if (!target) continue;
    ZEVHeader& header = *target->header;
    std::memset(header.CommentLine, 0, sizeof header.CommentLine);
    std::memcpy(header.CommentLine, Misc.CommentLine, length);
    if (length > 0) {
      header.Flags |= kFrameComment;
    } else {
      header.Flags &= ~kFrameComment;
    }
  }
  if (mode != morvane::sticky_comment::kAllAndFuture) {
    MiscStruct misc = Misc;
    misc.StickyComment = morvane::sticky_comment::kNone;
    Config->SetMisc(misc);
  }
}
