// The sums of one frame that the later stages work from, and the passes over
// its pixels that gather them.
//
// Histograms, the one pass over every pixel: the frame total, the row and
// column sums of the aperture, where its highest and lowest pixels are, the
// highest level of each aperture row (so that later passes skip the rows
// that hold nothing they look for) and, on request, each row's first moment,
// a sample of the levels and the whole level table.
//
// The level table (level_table.cpp): the number of aperture pixels at each
// level, counted from the peak level down only as far as a stage asks. The
// clip level that holds a fraction of the energy needs only the levels above
// it, which are usually a small part of the frame; the top-hat factor needs
// them all.
//
// The clipped sums (clip_sums.cpp): count, sum, first moments and, on
// request, the unweighted moments of the aperture pixels at or above a level,
// from the rows whose highest level reaches it.
//
// A level is a pixel value shifted right (arithmetically) by the level shift.
// Frames of a megapixel and more share their rows among `workers`; the
// partial sums are exact integers combined in row order, so every result is
// the same with any number of threads.
//
//   auto sums = FrameSums::Allocate();
//   sums->yxx = spans.data();
//   const double total = Histograms(view, *sums, 0, peak, valley);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_view.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

class RowWorkers;

inline constexpr int kLevels = 65536;
inline constexpr int kLevelOffset = 32768;
// The highest level of a row without aperture pixels: below every level.
inline constexpr int kNoLevel = -32769;

// What the frame-sums pass gathers besides what it always does.
struct FrameSumsRequest {
  // A sample of the levels (every fourth pixel of every fourth row), from
  // which the level table chooses where to start counting.
  bool level_sample = false;
  // Each aperture row's first moment, sum of x times the level.
  bool row_moments = false;
  // The frame total, when an earlier pass over the same frame at the same
  // level shift found it: then only the aperture's pixels are read.
  std::optional<std::int64_t> frame_total;
  // The whole level table, counted as the pixels are read (at level shift 0,
  // with 256-bit vectors or wider; elsewhere CountLevelsFrom counts it
  // afterwards): a stage that needs every level (the top hat) then reads the
  // frame once.
  bool level_table = false;
};

// Per-row unweighted moments of the aperture pixels at or above a level:
// count, sum of x and sum of x squared, about column 0.
struct RowCountMoments {
  std::int32_t n[kMaxFrameRows];
  std::int64_t x[kMaxFrameRows];
  std::int64_t xx[kMaxFrameRows];
};

// Sums of the aperture pixels at or above a level (clip_sums.cpp).
struct ClipSums {
  std::int64_t n = 0;   // pixels
  std::int64_t e = 0;   // sum of their levels
  std::int64_t sx = 0;  // sum of level times x
  std::int64_t sy = 0;  // sum of level times y

  ClipSums& operator+=(const ClipSums& other) {
    n += other.n;
    e += other.e;
    sx += other.sx;
    sy += other.sy;
    return *this;
  }
};

class FrameSums {
 public:
  // Every table, or null when the memory cannot be had.
  static std::unique_ptr<FrameSums> Allocate();
  ~FrameSums();
  FrameSums(const FrameSums&) = delete;
  FrameSums& operator=(const FrameSums&) = delete;

  // The aperture spans of the frame being measured (room for kMaxSpans);
  // owned by the caller, who sets it once.
  Span* yxx = nullptr;
  // Threads that share the passes over frames of a megapixel and more; null
  // for the caller's thread alone. Not owned.
  RowWorkers* workers = nullptr;
  // Wakes the workers when the passes over `frame` will share them: called
  // as a frame's measurement starts, their wake-up overlaps the work before
  // the first pass.
  void WakeWorkers(const FrameView& frame) const;

  // Sums of the aperture's levels per column and per row (all kMaxFrameCols
  // and kMaxFrameRows entries are written by every pass).
  std::int32_t Columns[kMaxFrameCols];
  std::int32_t Rows[kMaxFrameRows];
  // The highest and lowest level of each aperture row (kNoLevel and 32767
  // for other rows), and the highest level of each column of the aperture
  // (-32768 for other columns): later passes read only the rows and the
  // columns that reach the level they look for.
  std::int32_t RowHigh[kMaxFrameRows];
  std::int32_t RowLow[kMaxFrameRows];
  std::int16_t ColumnHigh[kMaxFrameCols];
  // Each aperture row's sum of x times the level, when the pass was asked
  // for it (row_moments()); 0 for other rows.
  std::int64_t RowFirst[kMaxFrameRows];

  // The frame-sums pass (Histograms below).
  double Pass(const FrameView& frame, int shift, POINT& peak, POINT& valley, const FrameSumsRequest& request);

  // What the last pass found. The frame total is absent when the pass read
  // no pixel (an empty aperture).
  int shift() const { return shift_; }
  int peak_level() const { return peak_level_; }
  int valley_level() const { return valley_level_; }
  std::optional<std::int64_t> frame_total() const { return frame_total_; }
  std::int64_t aperture_total() const { return aperture_total_; }
  bool row_moments() const { return row_moments_; }

  // The level table: the number of aperture pixels at `level`, known for the
  // levels from counted_from() up to below counted_to() (0 above the peak
  // level). CountLevelsFrom extends it down to `level` and up to the peak
  // level. ClipForEnergy may count only a band of levels around the clip.
  int counted_from() const { return counted_from_; }
  int counted_to() const { return counted_to_; }
  std::uint32_t LevelCount(int level) const {
    if (level > peak_level_ || level < valley_level_) return 0;
    return counts_[level + kLevelOffset];
  }
  // The whole table for walks over many levels, at [level] for every level
  // -32768..32767: LevelCount(level) wherever that is counted, 0 elsewhere.
  const std::uint32_t* LevelCounts() const { return counts_.get() + kLevelOffset; }
  void CountLevelsFrom(const FrameView& frame, int level);
  // The clip level of an energy fraction: the levels are taken one by one
  // from the peak level down, never below the valley level, while the energy
  // taken (sum of level times count) is below `target`; the last level taken,
  // or the peak level + 1 when none was. Counts as far down as it goes.
  // `peak_level` and `valley_level` are those of the positions this pass
  // found.
  int ClipForEnergy(const FrameView& frame, int peak_level, int valley_level, double target);

  // The sums of the aperture pixels whose level is at least `level`; with
  // `moments` also each row's unweighted moments (count_moments()).
  ClipSums SumFrom(const FrameView& frame, int level, bool moments);
  // The per-row moments of the last SumFrom that asked for them, and its
  // level; null when there is none for this pass.
  const RowCountMoments* count_moments(int level) const;

 private:
  FrameSums();

  // Clears what the previous pass left in the level table, the level sample
  // and the clipped sums; then starts the level table of a pass whose levels
  // lie between `valley_level` and `peak_level`.
  void ForgetLevels();
  void StartLevels(int peak_level, int valley_level);
  // Counts the pixels of levels low .. high - 1 into the level table; returns
  // the sum of the levels from high up (0 when the band reaches the valley
  // and the peak).
  std::int64_t CountBand(const FrameView& frame, int low, int high);
  // Adds the other ways and the other parts' tables of levels low .. high - 1
  // into the level table, and clears them.
  void FoldCounts(int slots, int low, int high);
  // Whether the next pass over the rows of `frame` takes them from the end:
  // over a frame larger than the caches each pass starts where the last one
  // ended, which are the rows still in the caches. The first pass over a
  // frame starts at its first row: the pixel processor reads the driver's
  // bottom-up buffer forward, so it writes that row last.
  bool FromEnd(const FrameView& frame);
  // What a pass does before its rows: the tables the last one wrote cleared,
  // the request taken.
  void StartPass(const FrameView& frame, int shift, const FrameSumsRequest& request);
  // The first pixel in row order of the highest and the lowest level of rows
  // begin .. end - 1, and those levels.
  void FindExtremes(const FrameView& frame, const SpanView& aperture, int begin, int end, int shift, POINT& peak,
                    POINT& valley, int& peak_level, int& valley_level) const;
  // The parts' totals, column tables and level samples added into the
  // frame's (on the workers when the pass was shared); returns the frame
  // total of the rows read.
  std::int64_t MergeParts(int slots, int n_cols, bool sample, int peak_level, int valley_level);
  // The level from which the sampled energy holds `fraction` of the
  // sample's; the valley level when the sample cannot tell.
  int SampleLevelFor(double fraction) const;
  // Whether a count of the levels from `low` up takes the dark levels (the
  // valley level and the next ones a count, DarkStep, apart) in vectors.
  bool CountsDark(const FrameView& frame, int low) const;
  static int DarkStep(const FrameView& frame);
  // The clipped sums from `level` as those of every aperture pixel (the
  // frame-sums pass's tables) less those of the pixels below it, when the
  // level table holds every level below it and those pixels lie at level 0
  // (which adds nothing but the count) and a few other levels
  // (kLocatedLevels), whose pixels' columns and rows the count located or a
  // read that only compares finds.
  std::optional<ClipSums> SumFromTables(const FrameView& frame, int level);
  // The pairs of dark levels (a count `step` apart from the valley level)
  // that the dark count tallies in vectors, from the level sample: all when
  // there is none.
  int DarkPairs(int step) const;
  // Where the level table's next count starts when the clip level of an
  // energy `fraction` lies below what it holds.
  int NextCountStart(double fraction) const;
  // The clip level of an energy `target` when the levels from `from` (above
  // 0) up to below counted_to() are counted, the pixels from `from` up hold
  // `energy` >= target and those from counted_to() up less (a block of
  // levels past those counted holds too little all the same): the highest
  // level whose pixels and those above hold the target.
  int WalkUp(int from, std::int64_t energy, double target) const;

  struct Scratch;

  int shift_ = 0;
  int peak_level_ = 0;
  int valley_level_ = 0;
  std::optional<std::int64_t> frame_total_;
  std::int64_t aperture_total_ = 0;
  bool row_moments_ = false;
  // The rows and columns of the tables above that the last pass could have
  // written (the rest hold their starting values); all before the first.
  int written_rows_ = kMaxFrameRows;
  int written_cols_ = kMaxFrameCols;
  bool next_from_end_ = false;  // FromEnd's answer for the next pass

  // The level table: counts at level + kLevelOffset. Only the levels from
  // counted_from_ up to below counted_to_ hold counts, and only those are
  // cleared by the next pass: its cost follows the levels a frame uses.
  std::unique_ptr<std::uint32_t[]> counts_;
  int counted_from_ = 0;
  int counted_to_ = 0;
  int extensions_ = 0;  // extensions of the count by ClipForEnergy

  // The level sample: the sum of the sampled levels per bin of levels
  // (SampleBin), non-zero only between the bins of the valley and peak
  // levels, and their total.
  bool sampled_ = false;
  std::unique_ptr<std::int64_t[]> sample_;
  std::int64_t sample_total_ = 0;
  std::int64_t sample_pixels_ = 0;  // how many pixels the sample took

  // The per-row moments of the pixels at or above a level (the lowest level
  // they hold), or none.
  std::unique_ptr<RowCountMoments> count_moments_;
  std::optional<int> count_moments_level_;

  // Where the pixels of a few dark levels lie, found by the dark count of a
  // band under the sample's clip level for the clipped sums (SumFromTables):
  // the levels it is asked to locate, and those it located with the count
  // (n) and the sums of x and y of their pixels, until the next pass.
  static constexpr int kLocatedLevels = 2;
  int to_locate_[kLocatedLevels] = {};
  int n_to_locate_ = 0;
  struct Located {
    int level;
    ClipSums at;
  };
  Located located_[kLocatedLevels] = {};
  int n_located_ = 0;

  std::unique_ptr<Scratch> scratch_;  // per-part tables of threaded passes
};

// The frame-sums pass over the pixels inside `sums.yxx`, at level shift
// `shift`: fills Columns, Rows, RowHigh (and RowFirst on request), finds the
// peak and valley positions and returns the total of the levels of the whole
// frame. An empty span list gives 0.0 and sums nothing. Ties go to the first
// pixel in row order, then column order.
inline double Histograms(const FrameView& frame, FrameSums& sums, int shift, POINT& peak, POINT& valley,
                         const FrameSumsRequest& request = {}) {
  return sums.Pass(frame, shift, peak, valley, request);
}

}  // namespace morvane
