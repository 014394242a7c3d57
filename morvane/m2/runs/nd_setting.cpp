// The neutral-density setting: the filter wheels' combination that puts the
// beam's peak between 50 % and 90 % of the usable pixel range, by single
// steps of attenuation, then a search two values either side, then the best
// combination seen.
#include <functional>
#include <optional>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/runs/nd_search.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/app_settings.h"

namespace m2 = morvane::m2;

namespace {

// The far zone, where an end of the wheels ends the run.
constexpr int kLastAskingZone = 4;

constexpr char kTooDim[] =
    "The beam is too dim.  \n    Adjust the beam and press Retry.  \n    Press Skip to skip to the next location.  "
    "\n    Press Abort to abort the run.  \n    Press End to end the run and attempt M\xB2 computation.  \n";
constexpr char kTooBright[] =
    "The beam is too bright.  \n    Adjust the beam and press Retry.  \n    Press Skip to skip to the next location.  "
    "\n    Press Abort to abort the run.  \n    Press End to end the run and attempt M\xB2 computation.  \n";

}  // namespace

// The search's own settings: no averaging, the whole frame, no logging. The
// kept ones come back however the search ends, before its exception goes on.
void TMode::WithNDSearchSettings(const std::function<void()>& search) {
  const CaptureStruct kept_capture = Config->GetCapture();
  const ApertureStruct kept_aperture = Config->GetAperture();
  const LoggingStruct kept_logging = Config->GetLogging();
  CaptureStruct capture = kept_capture;
  capture.Average = false;
  Config->SetCapture(capture);
  StoreWholeFrameAperture();
  StoreQuietLogging();
  PumpWaitingMessages();
  const auto restore = [&] {
    Config->SetCapture(kept_capture);
    Config->SetAperture(kept_aperture);
    Config->SetLogging(kept_logging);
    PumpWaitingMessages();
  };
  try {
    search();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

int TMode::SetNDFilter(int index, int zone) {
  WithNDSearchSettings([&] {
    morvane::DiagLine("\nSetNDFilter(%d,%d)", index, zone);
    NDPosition nd{index, m2::NDValueAt(M2, index)};
    morvane::DiagLine("\nNDIndex %d, NDValue %.2f", nd.index, static_cast<double>(nd.value));
    for (;;) {
      try {
        NDPass(zone, nd);
        return;
      } catch (const xRETRY&) {
        // Measured again from the entry the wheels are at.
      }
    }
  });
  return 0;
}

void TMode::WheelsToND(int entry) {
  if (M2Toolbar) M2Toolbar->SetND(entry);
}

// One pass from the frame at the current entry: the steps towards the band,
// the search around the entry they reached, the best seen. Returns once the
// wheels are set; throws what the steps and the best choice throw.
void TMode::NDPass(int zone, NDPosition& nd) {
  CollectFrame();
  morvane::DiagLine("\n\tPeak %.2f", Results.Quant.Peak);
  const ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
  const m2::PeakBand band = m2::PeakBandOf(Config->GetMaxPixel(header), header->AC);
  morvane::DiagLine("\nAC %d, MaxPixel %d", int{header->AC}, band.max_pixel);
  morvane::DiagLine("\n50 %.2f, 90 %.2f", band.low, band.high);
  const bool too_low = band.TooLow(Results.Quant.Peak);
  const bool too_high = band.TooHigh(Results.Quant.Peak);
  morvane::DiagLine("\nHeader->Quant.Peak=%.2f %s%s", +header->Quant.Peak, too_low ? "TooLow" : "",
                    too_high ? "TooHigh" : "");
  if (!too_low && !too_high) return;

  StepTowardsBand(band, too_low, zone, nd);
  morvane::DiagLine("\n\tafter loop");
  const bool low = band.TooLow(Results.Quant.Peak);
  const bool high = band.TooHigh(Results.Quant.Peak);
  if (low) morvane::DiagLine("\nstill TooLow");
  if (high) morvane::DiagLine("\nstill TooHigh");
  if (!low && !high) {
    morvane::DiagLine("break");
    return;
  }
  m2::PeakList peaks{};
  const m2::NDBounds bounds = m2::SearchBounds(M2, nd.index);
  if (SearchAroundND(band, nd.index, high, bounds, peaks)) return;
  SettleOnBestND(band, nd.index, bounds, peaks);
}

// At an end of the wheels: the far zone ends the run, elsewhere the user
// chooses (each choice but a dismissed question is thrown).
void TMode::AskAtWheelsEnd(bool too_low, int zone) {
  if (zone > kLastAskingZone) throw xEND();
  switch (DoLiveVideo(too_low ? kTooDim : kTooBright, kRsaeRetry | kRsaeSkip | kRsaeAbort | kRsaeEnd)) {
    case m2::kButtonRetry:
      throw xRETRY();
    case m2::kButtonSkip:
      throw xSKIP();
    case m2::kButtonAbort:
      throw xABORT();
    case m2::kButtonEnd:
      throw xEND();
    default:
      break;
  }
}

// Steps of one attenuation value at a time in the needed direction, until
// the peak passes the band's edge or the list has no further entry that way.
void TMode::StepTowardsBand(const m2::PeakBand& band, bool too_low, int zone, NDPosition& nd) {
  for (;;) {
    const std::optional<int> next = m2::NextDifferentND(M2, nd.index);
    const int next_value = next ? m2::NDValueAt(M2, *next) : m2::kShutterND;
    morvane::DiagLine("\nNextNDIndex=%d", next.value_or(m2::kNDEntries));
    morvane::DiagLine("\nNextNDValue=%.2f", static_cast<double>(next_value));
    const std::optional<int> previous = m2::PreviousDifferentND(M2, nd.index);
    const bool at_end = too_low ? (nd.value == 0 || !previous) : (next_value >= m2::kOpaqueND);
    if (at_end) AskAtWheelsEnd(too_low, zone);
    const std::optional<int> step = too_low ? previous : next;
    if (!step) return;
    // A question closed without an answer goes on, but never onto filters
    // that block the beam: every frame there would be dark, and the next
    // position would start from them.
    if (!too_low && next_value >= m2::kOpaqueND) return;
    nd = {*step, m2::NDValueAt(M2, *step)};
    WheelsToND(nd.index);
    const char* way = too_low ? "TooLow" : "TooHigh";
    morvane::DiagLine("\n\t%s NDIndex=%d, NDValue=%.2f", way, nd.index, static_cast<double>(nd.value));
    CollectFrame();
    morvane::DiagLine("\n\t%s Header->Quant.Peak=%.2f ", way, +FrameBuffer->GetInfo(CurrentFrame)->Quant.Peak);
    if (too_low ? Results.Quant.Peak > band.low : Results.Quant.Peak < band.high) {
      morvane::DiagLine("break");
      return;
    }
  }
}

// Every combination within two values either side of `nd_index`, first
// towards more attenuation when the peak is still too high; true as soon as
// one brings the peak into the band. `peaks` keeps what each one measured.
bool TMode::SearchAroundND(const m2::PeakBand& band, int nd_index, bool high, const m2::NDBounds& bounds,
                           m2::PeakList& peaks) {
  int perm_index = nd_index;
  morvane::DiagLine("\nPERMIndex=%d", perm_index);
  if (perm_index >= 0 && perm_index < m2::kNDEntries) peaks[static_cast<std::size_t>(perm_index)] = Results.Quant.Peak;
  morvane::DiagLine("\nPERMLow=%d", bounds.low);
  morvane::DiagLine("\nPERMHigh=%d", bounds.high);
  int direction = high ? 1 : -1;
  bool low_done = false, high_done = false;
  while (!low_done || !high_done) {
    perm_index += direction;
    if (perm_index <= bounds.low) {
      low_done = true;
      direction = 1;
      perm_index = nd_index;
      continue;
    }
    if (perm_index >= bounds.high) {
      high_done = true;
      direction = -1;
      perm_index = nd_index;
      continue;
    }
    morvane::DiagLine("\ntry %d = %.2f", perm_index, static_cast<double>(m2::NDValueAt(M2, perm_index)));
    WheelsToND(perm_index);
    CollectFrame();
    morvane::DiagLine("\nHeader->Quant.Peak=%.2f ", +FrameBuffer->GetInfo(CurrentFrame)->Quant.Peak);
    peaks[static_cast<std::size_t>(perm_index)] = Results.Quant.Peak;
    const bool low = band.TooLow(Results.Quant.Peak);
    const bool too_high = band.TooHigh(Results.Quant.Peak);
    if (low) morvane::DiagLine("TooLow");
    if (too_high) morvane::DiagLine("TooHigh");
    if (!low && !too_high) {
      morvane::DiagLine("\n\tbreak (!TooLow && !TooHigh)");
      return true;
    }
  }
  return false;
}

// None reached the band: the wheels go to the best seen; xSKIP when even
// that is outside the band.
void TMode::SettleOnBestND(const m2::PeakBand& band, int nd_index, const m2::NDBounds& bounds,
                           const m2::PeakList& peaks) {
  morvane::DiagLine("\n30 %.2f", band.low_low);
  const m2::BestND best = m2::ChooseBestND(peaks, bounds, nd_index, band.low_low, band.low, band.high);
  WheelsToND(best.index);
  if (best.in_band && !best.low_range) {
    morvane::DiagLine("\nBestInRange %d", best.index);
    return;
  }
  if (best.in_band) {
    morvane::DiagLine("\nBestInLowRange %d", best.index);
    return;
  }
  morvane::DiagLine("\nbest we can do %d", best.index);
  throw xSKIP();
}
