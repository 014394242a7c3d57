// The writers of the export formats. Each creates its file anew, writes every
// header, bitmap row and text line with one write (a line is built whole
// first) and closes it; a frame without data touches no file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/frame_store/frame.h"
#include "morvane/lib/number_text.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/output/export_text.h"
#include "morvane/output/logging.h"
#include "morvane/views/beam.h"
#include "platform/owl/gauge.h"
#include "platform/ui/message_box.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/waiting_messages.h"

namespace {

using morvane::output::AppendNumber;

// An export file, closed when it goes.
class OutputFile {
 public:
  // The file is opened without sharing, and CREATE_ALWAYS empties an existing one. A failure does
  // not throw, so each writer must test error() before it uses the handle.
  explicit OutputFile(const std::string& path)
      : handle_(CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  ~OutputFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  HANDLE handle() const { return handle_; }
  // The error of the create; 0 when the file is open.
  int error() const { return static_cast<int>(error_); }

 private:
  // Must stay declared before error_: members are initialised in this order, and error_ reads both
  // the handle and the last error that CreateFile left.
  HANDLE handle_;
  DWORD error_;
};

// A frame's data part: its capture size, within the frame's memory.
struct FrameData {
  TFrame<short>* frame = nullptr;
  int cols = 0;
  int rows = 0;
  int fraction = 0;
  // Pixels are fixed-point numbers with `fraction` bits after the point: a raw 40 with 3 such bits
  // is 5.0. Row and column are not checked here; the callers stay below `rows` and `cols`, which
  // DataOf has compared with the frame's memory.
  double Value(int row, int col) const { return std::ldexp(frame->p[row][col], -fraction); }
};

}  // namespace

int TLogging::Message(const std::string& text, const std::string& caption, UINT flags) const {
  return Config->QuorveldMessageBox(text.c_str(), caption.c_str(), flags);
}

// A write that stores fewer bytes than asked counts as a failure, and as a full disk when the
// system names no error. The message box may change the last error, so it is set again afterwards:
// the writers return GetLastError() as their result.
bool TLogging::WriteFile(HANDLE handle, const void* data, std::size_t count, const std::string& file) {
  DWORD written = 0;
  if (::WriteFile(handle, data, static_cast<DWORD>(count), &written, nullptr) && written == count) return true;
  const DWORD error = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
  Message(morvane::SystemErrorText(error), file, MB_OK | MB_ICONSTOP);
  SetLastError(error);
  return false;
}

// Does nothing without a gauge, as during logging or an export without a dialog, so the writers
// call it freely.
void TLogging::SetGauge(int value) {
  if (ExportPercent) ExportPercent->SetValue(value);
}

// Shows its own message and returns a code that the writers pass on as their result.
int TLogging::NoData(int frame, const std::string& file) {
  char text[64];
  std::snprintf(text, sizeof text, "Frame %d contains no data.", frame);
  Message(text, file, MB_OK | MB_ICONSTOP);
  return morvane::kNoFrameData;
}

namespace {

// The frame's data, or none when the store holds no data for it.
bool DataOf(morvane::FrameBufferServices* store, int number, FrameData& data) {
  if (!store->ValidFrame(number)) return false;
  TFrame<short>* frame = store->GetFramePtr(number);
  if (!frame || !frame->header || !frame->p) return false;
  const POINT size = frame->header->Capture.CaptureSize;
  // The capture size comes from the frame's header, so it is held against the allocated rows and
  // columns before any loop relies on it. `data` is filled in only when every test has passed.
  if (size.x <= 0 || size.y <= 0 || size.x > frame->Cols || size.y > frame->Rows) return false;
  data = FrameData{frame, static_cast<int>(size.x), static_cast<int>(size.y), frame->header->PixelBitsFraction};
  return true;
}

}  // namespace

// `width` goes only into the header, while `stride` is the number of bytes taken from `bits` for
// each row. The caller must supply 256 colours and stride times rows bytes of pixels.
int TLogging::WriteBitmap(const std::string& file, std::int32_t width, std::uint32_t stride, std::uint32_t rows,
                          const RGBQUAD* colors, const unsigned char* bits) {
  OutputFile out(file);
  if (out.error() != 0) return out.error();
  SetGauge(0);
  const auto fileHeader = morvane::output::BitmapFileHeader(stride, rows);
  const auto infoHeader = morvane::output::BitmapInfoHeader(width, stride, rows);
  // These three blocks take 14 + 40 + 1024 bytes, which is the pixel offset the file header
  // announces, so their order and sizes must stay in step with kBitmapPixelOffset.
  if (!WriteFile(out.handle(), fileHeader.data(), fileHeader.size(), file) ||
      !WriteFile(out.handle(), infoHeader.data(), infoHeader.size(), file) ||
      !WriteFile(out.handle(), colors, 256 * sizeof(RGBQUAD), file)) {
    return static_cast<int>(GetLastError());
  }
  // The surface holds its rows top-down; the file keeps them bottom-up.
  int gauge = 0;
  const int lines = static_cast<int>(rows);
  for (int k = 0; k < lines; ++k) {
    // With 3 rows the surface rows 2, 1 and 0 are written in turn. The index is widened before the
    // multiplication, so a large surface does not overflow an int.
    const unsigned char* row = bits + static_cast<std::size_t>(lines - 1 - k) * stride;
    if (!WriteFile(out.handle(), row, stride, file)) return static_cast<int>(GetLastError());
    if (const int next = morvane::output::GaugeAfterLine(k, lines, gauge); next >= 0) SetGauge(gauge = next);
  }
  return 0;
}

// The pixels come from the beam window's surface and not from the frame store, so the frame first
// has to become the current one and be drawn. It stays the current frame afterwards.
int TLogging::ExportBMP(int frame, const std::string& file) {
  if (!FrameBuffer->ValidFrame(frame)) return NoData(frame, file);
  // The beam window draws the frame into its surface, as it is displayed.
  Config->SetCurrentFrame(frame);
  morvane::BeamServices* beam = Config->GetBeam();
  if (beam) beam->UpdateConfig(frame, false);
  winlayer::PumpWaitingMessages();
  // The window is asked for again after the waiting messages have run, because their handlers may
  // have changed what Config returns.
  auto* window = dynamic_cast<TBeam*>(Config->GetBeam());
  if (!window || !window->GetSurfaceBits()) return ERROR_INVALID_HANDLE;
  const WinGInfo& info = window->GetBigInfo();
  const auto width = static_cast<std::uint32_t>(info.Header.biWidth);
  // The height is negative when a bitmap is held top-down; only its size counts here.
  const auto rows = static_cast<std::uint32_t>(std::abs(info.Header.biHeight));
  return WriteBitmap(file, static_cast<std::int32_t>(width), width, rows, info.ColorTable, window->GetSurfaceBits());
}

int TLogging::ExportPlot(const std::string& file) {
  auto* plot = dynamic_cast<M2PlotWindow*>(Config->GetM2PlotWindow());
  if (!plot || !plot->GetSurfaceBits()) return ERROR_INVALID_HANDLE;
  const WinGInfo& info = plot->GetBigInfo();
  // The plot's own width fills the header field, while biWidth gives the bytes per row, so the two
  // may differ.
  return WriteBitmap(file, plot->GetBitmapWidth(), static_cast<std::uint32_t>(info.Header.biWidth),
                     static_cast<std::uint32_t>(std::abs(info.Header.biHeight)), info.ColorTable,
                     plot->GetSurfaceBits());
}

// One text line per frame row, with a separator after every value, the last one included. The
// comma form drops trailing zeros (12.5 gives "12.5,"), while the space form pads each number to
// at least 12 characters so that columns line up.
int TLogging::ExportASCII(int frame, const std::string& file, bool comma) {
  FrameData data;
  if (!DataOf(FrameBuffer, frame, data)) return NoData(frame, file);
  OutputFile out(file);
  if (out.error() != 0) return out.error();
  SetGauge(0);
  int gauge = 0;
  std::string line;
  for (int row = 0; row < data.rows; ++row) {
    line.clear();
    for (int col = 0; col < data.cols; ++col) {
      if (comma) {
        AppendNumber(line, data.Value(row, col));
        line.push_back(',');
      } else {
        morvane::output::AppendFixed(line, data.Value(row, col));
        line.push_back(' ');
      }
    }
    line.push_back('\n');
    if (!WriteFile(out.handle(), line.data(), line.size(), file)) return static_cast<int>(GetLastError());
    if (const int next = morvane::output::GaugeAfterLine(row, data.rows, gauge); next >= 0) SetGauge(gauge = next);
  }
  return 0;
}

// Writes two lines of text: the pixels along a line through the cursor, then those along the line
// at right angles to it. The lines follow the beam's rotation when the cursor is set to the beam
// axes, and otherwise the rows and columns of the frame. Without a status bar the cursor counts as
// (0, 0).
int TLogging::ExportCUR(int frame, const std::string& file) {
  FrameData data;
  if (!DataOf(FrameBuffer, frame, data)) return NoData(frame, file);
  OutputFile out(file);
  if (out.error() != 0) return out.error();
  SetGauge(0);
  morvane::BottomStatusBarServices* bar = Config->GetStatusBar();
  const POINT cursor = bar ? bar->GetCursorXY() : POINT{0, 0};
  const ResultsStruct results = Config->GetResults(true);
  const DisplayStruct display = Config->GetDisplay();
  const double rotation = results.Ellip.Rotation;
  const double axis = display.CursorAxis == morvane::cursor_axis::kBeamAxes ? -rotation : 0.0;
  const double cx = cursor.x;
  const double cy = cursor.y;

  std::string line;
  for (int pass = 0; pass < 2; ++pass) {
    double a = pass == 0 ? axis : axis + 90.0;
    // Brings the angle back to -90 to 90 degrees, which leaves the line itself unchanged. A
    // rotation of -30 gives 30 for the first pass and 120 for the second, which becomes -60.
    if (a > 90.0) a -= 180.0;
    if (a < -90.0) a += 180.0;
    const double m = std::tan(a * std::numbers::pi / 180.0);
    const double b = cy - cx * m;
    line.clear();
    // A line flatter than 45 degrees is followed column by column, a steeper one row by row. Each
    // step then moves at most about one pixel the other way, so the line has no gaps, and the
    // division by `m` below never meets a slope near zero.
    if (std::fabs(a) < 45.0) {
      for (int x = 0; x < data.cols; ++x) {
        // The added half makes the cast round to the nearest row: 10.7 becomes 11.2 and then 11.
        const double v = x * m + b + 0.5;
        if (!(v > 0.0 && v < data.rows)) continue;  // also keeps the cast in range
        const int y = static_cast<int>(v);
        // The first and last rows are left out: with 480 rows, only 1 to 478 are used. The steep
        // case treats the columns in the same way.
        if (y > 0 && y < data.rows - 1) {
          AppendNumber(line, data.Value(y, x));
          line.push_back(',');
        }
      }
    } else {
      for (int y = 0; y < data.rows; ++y) {
        const double v = (y - b) / m + 0.5;
        if (!(v > 0.0 && v < data.cols)) continue;
        const int x = static_cast<int>(v);
        if (x > 0 && x < data.cols - 1) {
          AppendNumber(line, data.Value(y, x));
          line.push_back(',');
        }
      }
    }
    line.push_back('\n');
    if (!WriteFile(out.handle(), line.data(), line.size(), file)) return static_cast<int>(GetLastError());
    SetGauge(pass == 0 ? 50 : 100);
  }
  return 0;
}

// Writes two lines: the sum of each column from left to right, then the sum of each row from top
// to bottom. Both are gathered in one pass over the frame, before the file is created.
int TLogging::ExportSUM(int frame, const std::string& file) {
  FrameData data;
  if (!DataOf(FrameBuffer, frame, data)) return NoData(frame, file);
  std::vector<double> columns(static_cast<std::size_t>(data.cols), 0.0);
  std::vector<double> rows(static_cast<std::size_t>(data.rows), 0.0);
  for (int row = 0; row < data.rows; ++row) {
    for (int col = 0; col < data.cols; ++col) {
      const double raw = data.frame->p[row][col];
      columns[static_cast<std::size_t>(col)] += raw;
      rows[static_cast<std::size_t>(row)] += raw;
    }
  }
  OutputFile out(file);
  if (out.error() != 0) {
    Message("Error opening file.", file, MB_OK | MB_ICONSTOP);
    return out.error();
  }
  SetGauge(0);
  std::string line;
  int gauge = 50;
  for (const std::vector<double>* sums : {&columns, &rows}) {
    line.clear();
    for (const double sum : *sums) {
      // The sums are kept in raw units and scaled once at the end: a raw sum of 100 with 3
      // fraction bits is written as "12.5,".
      AppendNumber(line, std::ldexp(sum, -data.fraction));
      line.push_back(',');
    }
    line.push_back('\n');
    if (!WriteFile(out.handle(), line.data(), line.size(), file)) return static_cast<int>(GetLastError());
    SetGauge(gauge);
    gauge = 100;
  }
  return 0;
}

// Unlike the ASCII formats, lines end in a carriage return and line feed, and numbers are trimmed
// and followed by a space. The leading line with the sizes and the three scale values appears only
// when UseHeaderInfo is set.
int TLogging::ExportFROG(int frame, const std::string& file) {
  FrameData data;
  if (!DataOf(FrameBuffer, frame, data)) return NoData(frame, file);
  OutputFile out(file);
  if (out.error() != 0) {
    Message("Error opening file.", file, MB_OK | MB_ICONSTOP);
    return out.error();
  }
  SetGauge(0);
  const FROGStruct frog = Config->GetFROG();
  std::string line;
  if (frog.UseHeaderInfo) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d ", data.cols, data.rows);
    // `line` takes a copy here because the same buffer is handed to each EngNotation call that
    // follows.
    line = text;
    line += EngNotation(frog.DelayIncrement, text);
    line.push_back(' ');
    line += EngNotation(frog.WavelengthIncrement, text);
    line.push_back(' ');
    line += EngNotation(frog.CenterWavelength, text);
    line += "\r\n";
    if (!WriteFile(out.handle(), line.data(), line.size(), file)) return static_cast<int>(GetLastError());
  }
  // One line per column: the frame transposed.
  int gauge = 0;
  for (int col = 0; col < data.cols; ++col) {
    line.clear();
    for (int row = 0; row < data.rows; ++row) {
      AppendNumber(line, data.Value(row, col));
      line.push_back(' ');
    }
    line += "\r\n";
    if (!WriteFile(out.handle(), line.data(), line.size(), file)) return static_cast<int>(GetLastError());
    // The gauge counts columns, since each column is one line of this file.
    if (const int next = morvane::output::GaugeAfterLine(col, data.cols, gauge); next >= 0) SetGauge(gauge = next);
  }
  return 0;
}
