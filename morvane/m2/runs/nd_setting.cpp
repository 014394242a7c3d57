// The neutral-density setting: the filter wheels' combination that puts the
// beam's peak between 50 % and 90 % of the usable pixel range, by single
// steps of attenuation, then a search two values either side, then the best
// combination seen.
#include <optional>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/m2_diag.h"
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

int TMode::SetNDFilter(int index, int zone) {
  // The search's own settings: no averaging, the whole frame, no logging.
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

  morvane::DiagLine("\nSetNDFilter(%d,%d)", index, zone);
  int nd_index = index;
  int nd_value = m2::NDValueAt(M2, nd_index);
  morvane::DiagLine("\nNDIndex %d, NDValue %.2f", nd_index, static_cast<double>(nd_value));
  const auto wheels_to = [this](int entry) {
    if (M2Toolbar) M2Toolbar->SetND(entry);
  };
  const auto peak = [this] { return Results.Quant.Peak; };

  // One pass from the frame at the current entry; false when a retry asks
  // for the pass again.
  const auto pass = [&]() -> bool {
    CollectFrame();
    morvane::DiagLine("\n\tPeak %.2f", peak());
    const ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
    const m2::PeakBand band = m2::PeakBandOf(Config->GetMaxPixel(header), header->AC);
    morvane::DiagLine("\nAC %d, MaxPixel %d", int{header->AC}, band.max_pixel);
    morvane::DiagLine("\n50 %.2f, 90 %.2f", band.low, band.high);
    const bool too_low = band.TooLow(peak());
    const bool too_high = band.TooHigh(peak());
    morvane::DiagLine("\nHeader->Quant.Peak=%.2f %s%s", +header->Quant.Peak, too_low ? "TooLow" : "",
                      too_high ? "TooHigh" : "");
    if (!too_low && !too_high) return true;

    // Steps of one attenuation value at a time in the needed direction.
    for (;;) {
      const std::optional<int> next = m2::NextDifferentND(M2, nd_index);
      const int next_value = next ? m2::NDValueAt(M2, *next) : m2::kShutterND;
      morvane::DiagLine("\nNextNDIndex=%d", next.value_or(m2::kNDEntries));
      morvane::DiagLine("\nNextNDValue=%.2f", static_cast<double>(next_value));
      const std::optional<int> previous = m2::PreviousDifferentND(M2, nd_index);
      const bool at_end = too_low ? (nd_value == 0 || !previous) : (next_value >= m2::kOpaqueND);
      if (at_end) {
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
      // The list has no further entry that way: the search takes over.
      const std::optional<int> step = too_low ? previous : next;
      if (!step) break;
      nd_index = *step;
      nd_value = m2::NDValueAt(M2, nd_index);
      wheels_to(nd_index);
      const char* way = too_low ? "TooLow" : "TooHigh";
      morvane::DiagLine("\n\t%s NDIndex=%d, NDValue=%.2f", way, nd_index, static_cast<double>(nd_value));
      CollectFrame();
      morvane::DiagLine("\n\t%s Header->Quant.Peak=%.2f ", way, +FrameBuffer->GetInfo(CurrentFrame)->Quant.Peak);
      if (too_low ? peak() > band.low : peak() < band.high) {
        morvane::DiagLine("break");
        break;
      }
    }

    morvane::DiagLine("\n\tafter loop");
    bool low = band.TooLow(peak());
    bool high = band.TooHigh(peak());
    if (low) morvane::DiagLine("\nstill TooLow");
    if (high) morvane::DiagLine("\nstill TooHigh");
    if (!low && !high) {
      morvane::DiagLine("break");
      return true;
    }

    // Every combination within two values either side.
    int perm_index = nd_index;
    morvane::DiagLine("\nPERMIndex=%d", perm_index);
    m2::PeakList peaks{};
    if (perm_index >= 0 && perm_index < m2::kNDEntries) peaks[static_cast<std::size_t>(perm_index)] = peak();
    const m2::NDBounds bounds = m2::SearchBounds(M2, perm_index);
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
      wheels_to(perm_index);
      CollectFrame();
      morvane::DiagLine("\nHeader->Quant.Peak=%.2f ", +FrameBuffer->GetInfo(CurrentFrame)->Quant.Peak);
      peaks[static_cast<std::size_t>(perm_index)] = peak();
      low = band.TooLow(peak());
      high = band.TooHigh(peak());
      if (low) morvane::DiagLine("TooLow");
      if (high) morvane::DiagLine("TooHigh");
      if (!low && !high) {
        morvane::DiagLine("\n\tbreak (!TooLow && !TooHigh)");
        return true;
      }
    }

    // None reached the band: the best seen.
    morvane::DiagLine("\n30 %.2f", band.low_low);
    const m2::BestND best = m2::ChooseBestND(peaks, bounds, nd_index, band.low_low, band.low, band.high);
    wheels_to(best.index);
    if (best.in_band && !best.low_range) {
      morvane::DiagLine("\nBestInRange %d", best.index);
      return true;
    }
    if (best.in_band) {
      morvane::DiagLine("\nBestInLowRange %d", best.index);
      return true;
    }
    morvane::DiagLine("\nbest we can do %d", best.index);
    throw xSKIP();
  };

  try {
    for (;;) {
      try {
        if (pass()) break;
      } catch (const xRETRY&) {
        // Measured again from the entry the wheels are at.
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return 0;
}
