/*
 * Picks the profiles a display style shows, computes their samples and keeps the picture under the
 * curves. Draw fetches the chosen frame and frame 0, copies the two strips if asked to save, and
 * then passes up to two source codes to DrawProfile, which gets its samples back through
 * ProfileValue. Restore reverses the copy while SavedFlag is set. It has to run before the next
 * saving Draw, which would otherwise store the old curves as part of the picture.
 */
#include "morvane/overlays/bw_profile.h"

#include <algorithm>
#include <utility>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/lib/int_math.h"

namespace {

// The pixel at (x, y) of a frame, when it lies inside the frame's capture size
// (and its allocation).
bool ReadPixel(const TFrame<short>* frame, int x, int y, int& value) {
  if (!frame || !frame->header || !frame->p) return false;
  const POINT size = frame->header->Capture.CaptureSize;
  if (x < 0 || y < 0 || x >= size.x || y >= size.y || x >= frame->Cols || y >= frame->Rows) return false;
  value = frame->p[y][x];
  return true;
}

// The sources the display style plots, in order; -1 for none.
std::pair<int, int> SourcesOf(int beam_display) {
  // The numbers are the source codes of ProfileValue. The second source is plotted after the
  // first, so it covers the first where they cross.
  switch (beam_display) {
    case 0:
      return {0, -1};  // "Current Alone"
    case 1:
      return {0, 4};  // "Current and Reference"
    case 2:
      return {0, 5};  // "Current and Current - Reference"
    case 3:
      return {0, 6};  // "Current and Current + Reference"
    case 4:
      return {4, 0};  // "Reference Alone"
    case 5:
      return {5, 0};  // "Current - Reference"
    case 6:
      return {6, 0};  // "Current + Reference"
    default:
      return {-1, -1};
  }
}

}  // namespace

BWProfile::BWProfile(const RECT& rect, unsigned char* bits, TConfig* config) : BWObject(rect, bits, config) {
  // A window shrunk to its caption has no rows: the strips are then empty.
  const long w = std::max<long>(0, rect.right - rect.left), h = std::max<long>(0, rect.bottom - rect.top);
  // The clamps matter on an empty surface, where w / 3.0 + 1 would still give a column and h / 3.0
  // + 1 a row. With w = h = 300 the left strip is 101 columns by 199 rows, and the band below it
  // 300 columns by 101 rows.
  LeftWidth = std::clamp<long>(static_cast<long>(w / 3.0 + 1), 0, w);
  LeftHeight = std::max<long>(0, static_cast<long>(2 * h / 3.0 - 1));
  RightWidth = w;
  RightHeight = std::clamp<long>(static_cast<long>(h / 3.0 + 1), 0, h - LeftHeight);
  LeftSavedSize = LeftWidth * LeftHeight;
  RightSavedSize = RightWidth * RightHeight;
  // Saving needs both strips, so when one fails the other is released too.
  if (!LeftSavedProfile.Allocate(LeftSavedSize) || !RightSavedProfile.Allocate(RightSavedSize)) {
    LeftSavedProfile.Free();
    RightSavedProfile.Free();
    ShowError("Insufficient memory to draw profiles", "No Memory");
  }
}

BWProfile::~BWProfile() = default;

int BWProfile::ProfileValue(TFrame<short>* current, TFrame<short>* reference, int x, int y, int mode, int shift) {
  int p = 0, q = 0;
  if (!ReadPixel(current, x, y, p)) return 0;
  const bool has_reference = ReadPixel(reference, x, y, q);
  // Shifting comes before combining, which affects rounding: 101 and 50 with shift 2 give 25 - 12
  // = 13, while their difference 51 shifted would give 12.
  p = morvane::ShiftRight(p, shift);
  q = morvane::ShiftRight(q, shift);
  switch (mode) {
    case 0:
      return p;
    case 4:
      return has_reference ? q : 0;
    case 5:
      return has_reference ? p - q : p;
    case 6:
      return has_reference ? p + q : p;
    default:
      return 0;
  }
}

// Rows are packed in the saved arrays, without the padding bytes that width may add on the
// surface.
template <bool kToSurface>
void BWProfile::CopyStrips() {
  const auto copy = [&](long first_row, long rows, long columns,
                        morvane::overlays::internal::OverlayList<unsigned char>& saved, const char* overrun) {
    unsigned char* kept = saved.data();
    const unsigned char* end = saved.end();
    for (long row = first_row; row < first_row + rows; ++row) {
      if (end - kept < columns) {
        ShowError(overrun, "BWProfile::Draw() Error");
        return;
      }
      unsigned char* line = &Pixel(0, row);
      if (kToSurface) {
        std::copy_n(kept, columns, line);
      } else {
        std::copy_n(line, columns, kept);
      }
      kept += columns;
    }
  };
  copy(0, LeftHeight, LeftWidth, LeftSavedProfile, "LeftSavedProfile pointer overrun");
  copy(LeftHeight, RightHeight, RightWidth, RightSavedProfile, "RightSavedProfile pointer overrun");
}

void BWProfile::Draw(HDC hdc, bool save, int x, int y, morvane::FrameBufferServices* frames, int frame,
                     DisplayStruct display, int scaleBase) {
  // Without frames, current stays null and the return below also protects the second GetFramePtr
  // call.
  TFrame<short>* current = frames ? frames->GetFramePtr(frame) : nullptr;
  if (!current || !current->header) return;
  TFrame<short>* reference = frames->GetFramePtr(0);
  const POINT size = current->header->Capture.CaptureSize;
  framewidth = size.x;
  frameheight = size.y;
  if (r.right <= r.left || r.bottom <= r.top) return;  // no surface to draw on
  if (save) {
    if (!LeftSavedProfile.exists() || !RightSavedProfile.exists()) return;
    SavedFlag = true;
    CopyStrips<false>();
  }
  const auto [first, second] = SourcesOf(display.BeamDisplay);
  if (first >= 0) DrawProfile(scaleBase, x, y, current, reference, hdc, first);
  if (second >= 0) DrawProfile(scaleBase, x, y, current, reference, hdc, second);
}

void BWProfile::Restore(HDC) {
  if (!SavedFlag) return;
  // Cleared so that a repeated Restore cannot paint old pixels over a newer picture.
  SavedFlag = false;
  if (LeftSavedProfile.exists() && RightSavedProfile.exists()) CopyStrips<true>();
}
