// BWProfile: the cursor profiles of the 2-D view. The frame's pixel values
// along the two cursor lines are plotted over the picture: the profile along
// the line nearer the horizontal rises from the surface's bottom edge, the
// other grows from its left edge, each a black line with a second pixel in
// the overlay colour. Dotted markers show where each profile first rises above
// the lower and the upper end of the colour scale, seen from either end.
//
// Samples come from the frame store in frame pixels: the current frame, the
// reference frame (frame 0) or their difference or sum. The reference is read
// only inside its own capture size; outside it counts as absent.
//
// With `save` the two strips the curves can cover (the left third above the
// bottom third, and the bottom third) are kept for Restore.
#pragma once

#include "morvane/config/config_services.h"
#include "morvane/overlays/bw_object.h"
#include "morvane/overlays/internal/overlay_list.h"
#include "morvane/records/settings_analysis.h"
#include "platform/gdi/gdi_objects.h"

template <class T>
class TFrame;

class BWProfile : public BWObject {
 public:
  // Strips that cannot be allocated show "No Memory"; the object then still
  // draws without saving, and its saving draws do nothing.
  BWProfile(const RECT& rect, unsigned char* bits, TConfig* config);
  ~BWProfile() override;

  // (x, y) is the cursor in frame pixels; `display` the display settings,
  // whose BeamDisplay picks the profiles; `scaleBase` the lowest value of the
  // window's colour scale.
  void Draw(HDC hdc, bool save, int x, int y, morvane::FrameBufferServices* frames, int frame, DisplayStruct display,
            int scaleBase);
  // The two profiles of one source (0 current, 4 reference, 5 current minus
  // reference, 6 current plus reference) and their markers.
  void DrawProfile(int scaleBase, int x, int y, TFrame<short>* current, TFrame<short>* reference, HDC hdc, int source);
  // One sample at column x, row y, each pixel shifted right by `shift` bits:
  // source 0 the current pixel p, 4 the reference q (0 without one), 5 p - q
  // and 6 p + q (p without one); other sources 0, as is a point outside the
  // current frame.
  static int ProfileValue(TFrame<short>* current, TFrame<short>* reference, int x, int y, int mode, int shift);

  // Puts both strips back and forgets them.
  void Restore(HDC hdc);

 private:
  // The steps of DrawProfile for each of its two curves: the samples read
  // along the cursor line (false with "No Memory" when they find no room),
  // the curve through them, the markers where it first passes each level
  // from either end.
  struct Curve;
  bool SampleCurve(const Curve& curve, int x, int y);
  void PlotCurve(const Curve& curve);
  void MarkLevels(const Curve& curve, HDC hdc);

  // Copies the strips between the surface and the saved arrays.
  template <bool kToSurface>
  void CopyStrips();

  int framewidth = 0;  // the frame's capture size at the last Draw
  int frameheight = 0;
  morvane::overlays::internal::OverlayList<unsigned char> LeftSavedProfile;  // the left strip
  long LeftSavedSize = 0;
  morvane::overlays::internal::OverlayList<unsigned char> RightSavedProfile;  // the bottom band
  long RightSavedSize = 0;
  long LeftWidth = 0;    // the left strip: columns 0 .. LeftWidth - 1
  long LeftHeight = 0;   // of rows 0 .. LeftHeight - 1
  long RightWidth = 0;   // the bottom band: all RightWidth columns
  long RightHeight = 0;  // of the RightHeight rows after row LeftHeight - 1
  // The samples of the line being drawn (one per column or row), so that each
  // is read from the frame once for the curve and its markers.
  morvane::overlays::internal::OverlayList<int> samples_;
};
