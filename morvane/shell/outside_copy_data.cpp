/*
 * Decodes one block of bytes from the outside client into a decision: an action for the caller, a
 * reply, and whether the settings are to be stored. DecodeCopyData picks the value's type from the
 * kind, reads it with ValueOf or TextOf and lets SetDouble, SetByte or SetInt check it and write
 * it into the caller's copies. Nothing here touches the configuration; the caller acts on the
 * decision. The order of the tests matters, since the kinds handled before the `running` test are
 * also accepted during a measurement.
 */
#include "morvane/shell/outside_copy_data.h"

#include <cmath>
#include <cstring>

#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/records/ranges.h"

namespace morvane::shell {
namespace {

// The block's text, up to its terminator or its end.
std::string TextOf(const void* data, DWORD size) {
  if (!data || size == 0) return {};
  const auto* bytes = static_cast<const char*>(data);
  return std::string(bytes, ::strnlen(bytes, size));
}

template <class T>
bool ValueOf(const void* data, DWORD size, T& value) {
  // A block larger than the type is accepted and its extra bytes are ignored. The value is copied
  // because the data need not be aligned for T.
  if (!data || size < sizeof(T)) return false;
  std::memcpy(&value, data, sizeof(T));
  return true;
}

bool Inside(double value, const Range<double>& range) {
  return std::isfinite(value) && value >= range.MIN && value <= range.MAX;
}

// The fields of M2 a double kind sets, in millimetres for the positions.
bool SetDouble(ULONG_PTR kind, double value, CopyDataSettings& s) {
  const M2StructRange& r = M2Range;
  // The range is checked on the millimetre value, before it becomes steps. A StepsMM of zero or
  // less gives no usable scale, so the value is refused.
  const auto steps = [&](const Range<double>& range, std::int32_t& field) {
    if (!Inside(value, range) || s.m2.StepsMM <= 0) return false;
    field = MillimetresToSteps(value, s.m2.StepsMM);
    return true;
  };
  switch (kind) {
    case kCopyLaserLocation:
      if (!Inside(value, r.LaserLocation)) return false;
      s.m2.LaserLocation = value;
      return true;
    case kCopyZStep:
      return steps(r.ZStep, s.m2.ZStep);
    case kCopyZStop:
      return steps(r.ZStop, s.m2.ZStop);
    case kCopyZStart:
      return steps(r.ZStart, s.m2.ZStart);
    case kCopyFocalLength:
      return steps(r.FocalLength, s.m2.FocalLength);
    case kCopyWaveLength:
      if (!Inside(value, r.WaveLength)) return false;
      s.m2.WaveLength = value;
      return true;
    default:
      return false;
  }
}

// The kinds of one byte: check boxes, so 0 or 1.
bool SetByte(ULONG_PTR kind, std::uint8_t value, CopyDataSettings& s) {
  // Refused before the kind is looked at, so a 2 never reaches a field.
  if (value > 1) return false;
  switch (kind) {
    case kCopyOutlierRemove:
      s.m2.OutlierRemove = value;
      return true;
    case kCopyFittedDivergence:
      s.m2.FittedDivergence = value;
      return true;
    case kCopyKDisplay:
      s.m2.KDisplay = value != 0;
      return true;
    case kCopyAfterLens:
      s.m2.AfterLens = value != 0;
      return true;
    case kCopyStatistics:
      s.m2.Statistics = value != 0;
      return true;
    default:
      return false;
  }
}

bool SetInt(ULONG_PTR kind, std::int32_t value, CopyDataSettings& s) {
  const auto inside = [value](const Range<int>& range) { return value >= range.MIN && value <= range.MAX; };
  switch (kind) {
    case kCopyNumberOfRuns:
      if (!inside(M2Range.NumberOfRuns)) return false;
      s.m2.NumberOfRuns = value;
      return true;
    case kCopyM2Mode:
      if (!inside(M2Range.M2Mode)) return false;
      s.m2.M2Mode = value;
      return true;
    case kCopyBeamWidthMethod:
      if (!inside(ComputationsRange.BeamWidthMethod)) return false;
      s.computations.BeamWidthMethod = value;
      return true;
    default:
      return false;
  }
}

}  // namespace

CopyDataDecision DecodeCopyData(ULONG_PTR kind, const void* data, DWORD size, bool running,
                                CopyDataSettings& settings) {
  CopyDataDecision decision;
  // These two values are only passed on, without a range check; the caller enters them in the
  // control bar's field.
  if (kind == kCopyND || kind == kCopyTablePosition) {
    double value = 0;
    if (!ValueOf(data, size, value) || !std::isfinite(value)) return decision;
    decision.action = kind == kCopyND ? CopyDataAction::kND : CopyDataAction::kTablePosition;
    decision.value = value;
    return decision;
  }
  if (kind == kCopyComment || kind == kCopySerialNumber || kind == kCopyLaserModel) {
    char* field = kind == kCopyComment        ? settings.m2.Comment
                  : kind == kCopySerialNumber ? settings.m2.SerialNumber
                                              : settings.m2.LaserModel;
    const std::string text = TextOf(data, size);
    // Room is kept for the terminator: a field of n bytes takes at most n - 1 characters. The size
    // of Comment is used for all three fields, so they must stay equally long.
    if (text.size() >= sizeof settings.m2.Comment) {
      decision.reply = kCopyTooLong;
      return decision;
    }
    // Clearing the whole field removes the rest of a longer old text and supplies the terminator.
    std::memset(field, 0, sizeof settings.m2.Comment);
    std::memcpy(field, text.data(), text.size());
    decision.reply = kCopyAccepted;
    decision.store = true;
    return decision;
  }
  // From here on a running measurement refuses everything, with the decision's default reply and
  // no action.
  if (running) return decision;
  if (kind == kCopyConfigFile || kind == kCopySaveFile) {
    std::string name = TextOf(data, size);
    // A name of exactly kMaxCopyFileName characters still passes. An empty one gets the default
    // reply instead of kCopyTooLong.
    if (name.size() > kMaxCopyFileName) {
      decision.reply = kCopyTooLong;
      return decision;
    }
    if (name.empty()) return decision;
    decision.action = kind == kCopyConfigFile ? CopyDataAction::kLoadConfig : CopyDataAction::kSaveFrames;
    decision.file = std::move(name);
    return decision;
  }
  bool set = false;
  // The kinds are told apart by ranges, so the constants of each value type must stay together in
  // order. A number inside a range that its setter does not know is refused there.
  if (kind >= kCopyLaserLocation && kind <= kCopyWaveLength) {
    double value = 0;
    set = ValueOf(data, size, value) && SetDouble(kind, value, settings);
  } else if (kind >= kCopyOutlierRemove && kind <= kCopyStatistics) {
    std::uint8_t value = 0;
    set = ValueOf(data, size, value) && SetByte(kind, value, settings);
  } else if (kind >= kCopyNumberOfRuns && kind <= kCopyBeamWidthMethod) {
    std::int32_t value = 0;
    set = ValueOf(data, size, value) && SetInt(kind, value, settings);
  }
  // The setters write only after their checks, so a refused value leaves the copies unchanged and
  // nothing is stored.
  if (set) {
    decision.reply = kCopyAccepted;
    decision.store = true;
  }
  return decision;
}

}  // namespace morvane::shell
