/*
 * Carries the cursor and the cross-hair of a beam window from the geometry they were stored under
 * to that of a new frame. CarryPositions decides from what changed, and from the display modes,
 * whether a point is converted through sensor coordinates, recomputed from the origin, scaled with
 * the frame or left alone. Carrier does the arithmetic, and a converted point that misses the new
 * frame is replaced by the scaled old one.
 */
#include "morvane/views/beam_positions.h"

#include "morvane/config/config.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/views/beam_geometry.h"

namespace morvane::views {

namespace {

// Holds references only, so it must not outlive the arguments of the CarryPositions call that
// makes it.
class Carrier {
 public:
  Carrier(TConfig& config, const DisplayStruct& display, const BeamDataStruct& data, const CaptureGeometry& next)
      : config_(config), display_(display), data_(data), next_(next) {}

  // Through sensor pixels under the old geometry into the new one.
  POINT Convert(POINT p) const {
    TDblPoint q(static_cast<double>(p.x), static_cast<double>(p.y));
    config_.FrameXYtoPhysicalXY(q, data_.CaptureLoc, data_.CaptureResolution);
    // For these origins the point keeps its offset from the origin: it is measured from the old
    // geometry's origin and laid off from the new one's. Otherwise it keeps its sensor position.
    if (display_.Origin < origin::kCaptureFirstRow) {
      config_.PhysicalXYtoOriginXY(q, data_.CaptureLoc, data_.CaptureSize, data_.CaptureResolution, display_.Origin);
      config_.OriginXYtoPhysicalXY(q, next_.loc, next_.size, next_.resolution, display_.Origin);
    }
    config_.PhysicalXYtoFrameXY(q, next_.loc, next_.resolution);
    return Within(POINT{RoundHalfUp(q.x), RoundHalfUp(q.y)}, p);
  }

  // The origin point in frame pixels of the new geometry.
  POINT OriginPoint(const ZEVHeader* header, POINT old) const {
    // The origin is already in sensor coordinates, so only the last conversion is needed; `old`
    // serves just as the fallback.
    const POINT origin = config_.GetOrigin(header);
    TDblPoint q(static_cast<double>(origin.x), static_cast<double>(origin.y));
    config_.PhysicalXYtoFrameXY(q, next_.loc, next_.resolution);
    return Within(POINT{RoundHalfUp(q.x), RoundHalfUp(q.y)}, old);
  }

  POINT Scale(POINT p) const { return MapRelative(p, data_.CaptureSize, next_.size); }

  // `p` when it lies in the new frame, else `old` scaled into it.
  POINT Within(POINT p, POINT old) const { return InsideFrame(p, next_.size) ? p : Scale(old); }

 private:
  TConfig& config_;
  const DisplayStruct& display_;
  const BeamDataStruct& data_;
  const CaptureGeometry& next_;
};

}  // namespace

// The upper bounds are exclusive: with 640 columns, 639 is inside and 640 is not. An empty size
// contains no point.
bool InsideFrame(POINT p, POINT size) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }

CarriedPositions CarryPositions(TConfig& config, const DisplayStruct& display, const BeamDataStruct& data,
                                const CaptureGeometry& next, const ZEVHeader* header) {
  const Carrier carrier(config, display, data, next);
  // With an unchanged geometry these values pass straight to the bounds checks at the end.
  CarriedPositions result{data.CursorPosition, data.CrossHairPosition};
  // This is tested before `moved`, so a frame that changed both shape and place is treated as
  // reshaped, whatever the cursor mode.
  const bool reshaped = next.lens != data.Lens || next.size.x != data.CaptureSize.x ||
                        next.size.y != data.CaptureSize.y || next.resolution != data.CaptureResolution;
  const bool moved = next.loc.x != data.CaptureLoc.x || next.loc.y != data.CaptureLoc.y;
  const bool cursor_follows_beam = display.Cursors == cursor_mode::kCentroid || display.Cursors == cursor_mode::kPeak;
  const bool crosshair_follows_beam =
      display.Crosshair == crosshair_mode::kCentroid || display.Crosshair == crosshair_mode::kPeak;

  if (reshaped) {
    result.cursor = carrier.Convert(data.CursorPosition);
    result.crosshair = display.Crosshair == crosshair_mode::kOrigin
                           ? carrier.OriginPoint(header, data.CrossHairPosition)
                           : carrier.Convert(data.CrossHairPosition);
  } else if (moved) {
    // A pan of the capture window: positions the user placed keep their place
    // in the frame, those that follow the beam keep their place on the sensor.
    result.cursor = cursor_follows_beam ? carrier.Convert(data.CursorPosition) : carrier.Scale(data.CursorPosition);
    if (display.Crosshair == crosshair_mode::kOrigin) {
      result.crosshair = carrier.OriginPoint(header, data.CrossHairPosition);
    } else if (crosshair_follows_beam) {
      result.crosshair = carrier.Convert(data.CrossHairPosition);
    } else {
      result.crosshair = carrier.Scale(data.CrossHairPosition);
    }
  }
  // Catches points still outside, such as a stored position that was already out of range while
  // the geometry stayed the same.
  if (!InsideFrame(result.cursor, next.size)) result.cursor = carrier.Scale(result.cursor);
  if (!InsideFrame(result.crosshair, next.size)) result.crosshair = carrier.Scale(result.crosshair);
  return result;
}

}  // namespace morvane::views
