// Settings records of output: export of frames, the FROG export, printing,
// loading and saving frame files, and logging while running.
//
// Packed binary records with the same rules as settings_acquisition.h: no
// padding, 32-bit integers, one-byte bools, 64-bit doubles, NUL-terminated texts
// in fixed arrays; byte offsets in the comments, checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// Export of frames to files.
struct ExportStruct {
  char ExportFileName[260];   // 0: export file
  bool ExportPlot;            // 260: export the plot
  bool ExportData;            // 261: export the data
  std::int32_t StartFrame;    // 262: first frame to export
  std::int32_t NumberFrames;  // 266: frames to export
  bool BMP;                   // 270: as bitmap
  bool FROG;                  // 271: in the FROG format
  bool AsciiComma;            // 272: as text with commas
  bool AsciiSpace;            // 273: as text with spaces
  bool CursorData;            // 274: the data along the cursors
  bool ColumnRowSum;          // 275: the column and row sums
};

// Parameters of the FROG export.
struct FROGStruct {
  char FROGFileName[260];      // 0: FROG file
  bool UseHeaderInfo;          // 260: take the parameters from the frame header
  double DelayIncrement;       // 261: delay step per column
  double WavelengthIncrement;  // 269: wavelength step per row
  double CenterWavelength;     // 277: centre wavelength
};

// Printing.
struct PrintStruct {
  bool PrintM2Plot;           // 0: print the M2 plot
  bool PrintM2Results;        // 1: print the M2 results
  bool PrintResults;          // 2: print the frame results
  bool SeparatePages;         // 3: one page per item
  bool PrintBeamImage;        // 4: print the beam image
  bool CurrentOnly;           // 5: only the current frame
  std::int32_t StartFrame;    // 6: first frame to print
  std::int32_t NumberFrames;  // 10: frames to print
  bool DarkBackground;        // 14: print on a dark background
};

// Loading and saving frame files.
struct LoadSaveStruct {
  char FileName[260];          // 0: frame file
  std::int32_t StartRecord;    // 260: first record of the file
  std::int32_t NumberRecords;  // 264: number of records
  std::int32_t StartFrame;     // 268: first frame of the frame store (-1 the gain frame)
  bool Append;                 // 272: append to the file instead of replacing it
};

// Logging of frames, results and exports while running.
struct LoggingStruct {
  std::int32_t DataLogging;     // 0: frame (data) logging mode
  char DataFileName[260];       // 4: frame log file
  std::int32_t ResultsLogging;  // 264: results logging mode
  char ResultsFileName[260];    // 268: results log file
  std::int32_t ResultsFormat;   // 528: results file format index
  std::int32_t ExportLogging;   // 532: export logging mode
  char ExportFileName[260];     // 536: export log file
  bool BMP;                     // 796: log exports as bitmaps
  bool AsciiComma;              // 797: as text with commas
  bool AsciiSpace;              // 798: as text with spaces
  bool CursorData;              // 799: the data along the cursors
  bool ColumnRowSum;            // 800: the column and row sums
  std::int32_t LoggingMethod;   // 801: logging method index
  std::int32_t NumberFrames;    // 805: frames to log
  std::int32_t Time;            // 809: logging time, seconds
  std::int32_t PassFailFilter;  // 813: which frames to log by their pass/fail result
  std::int32_t SyncLogging;     // 817: logging synchronised to the acquisition
  std::int32_t SyncRemote;      // 821: logging synchronised to the remote control
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(ExportStruct) == 276);
static_assert(std::is_trivially_copyable_v<ExportStruct> && std::is_standard_layout_v<ExportStruct>);
static_assert(offsetof(ExportStruct, ExportPlot) == 260);
static_assert(offsetof(ExportStruct, ExportData) == 261);
static_assert(offsetof(ExportStruct, StartFrame) == 262);
static_assert(offsetof(ExportStruct, NumberFrames) == 266);
static_assert(offsetof(ExportStruct, BMP) == 270);
static_assert(offsetof(ExportStruct, FROG) == 271);
static_assert(offsetof(ExportStruct, AsciiComma) == 272);
static_assert(offsetof(ExportStruct, AsciiSpace) == 273);
static_assert(offsetof(ExportStruct, CursorData) == 274);
static_assert(offsetof(ExportStruct, ColumnRowSum) == 275);
static_assert(sizeof(FROGStruct) == 285);
static_assert(std::is_trivially_copyable_v<FROGStruct> && std::is_standard_layout_v<FROGStruct>);
static_assert(offsetof(FROGStruct, UseHeaderInfo) == 260);
static_assert(offsetof(FROGStruct, DelayIncrement) == 261);
static_assert(offsetof(FROGStruct, WavelengthIncrement) == 269);
static_assert(offsetof(FROGStruct, CenterWavelength) == 277);
static_assert(sizeof(PrintStruct) == 15);
static_assert(std::is_trivially_copyable_v<PrintStruct> && std::is_standard_layout_v<PrintStruct>);
static_assert(offsetof(PrintStruct, PrintM2Results) == 1);
static_assert(offsetof(PrintStruct, PrintResults) == 2);
static_assert(offsetof(PrintStruct, SeparatePages) == 3);
static_assert(offsetof(PrintStruct, PrintBeamImage) == 4);
static_assert(offsetof(PrintStruct, CurrentOnly) == 5);
static_assert(offsetof(PrintStruct, StartFrame) == 6);
static_assert(offsetof(PrintStruct, NumberFrames) == 10);
static_assert(offsetof(PrintStruct, DarkBackground) == 14);
static_assert(sizeof(LoadSaveStruct) == 273);
static_assert(std::is_trivially_copyable_v<LoadSaveStruct> && std::is_standard_layout_v<LoadSaveStruct>);
static_assert(offsetof(LoadSaveStruct, StartRecord) == 260);
static_assert(offsetof(LoadSaveStruct, NumberRecords) == 264);
static_assert(offsetof(LoadSaveStruct, StartFrame) == 268);
static_assert(offsetof(LoadSaveStruct, Append) == 272);
static_assert(sizeof(LoggingStruct) == 825);
static_assert(std::is_trivially_copyable_v<LoggingStruct> && std::is_standard_layout_v<LoggingStruct>);
static_assert(offsetof(LoggingStruct, DataFileName) == 4);
static_assert(offsetof(LoggingStruct, ResultsLogging) == 264);
static_assert(offsetof(LoggingStruct, ResultsFileName) == 268);
static_assert(offsetof(LoggingStruct, ResultsFormat) == 528);
static_assert(offsetof(LoggingStruct, ExportLogging) == 532);
static_assert(offsetof(LoggingStruct, ExportFileName) == 536);
static_assert(offsetof(LoggingStruct, BMP) == 796);
static_assert(offsetof(LoggingStruct, AsciiComma) == 797);
static_assert(offsetof(LoggingStruct, AsciiSpace) == 798);
static_assert(offsetof(LoggingStruct, CursorData) == 799);
static_assert(offsetof(LoggingStruct, ColumnRowSum) == 800);
static_assert(offsetof(LoggingStruct, LoggingMethod) == 801);
static_assert(offsetof(LoggingStruct, NumberFrames) == 805);
static_assert(offsetof(LoggingStruct, Time) == 809);
static_assert(offsetof(LoggingStruct, PassFailFilter) == 813);
static_assert(offsetof(LoggingStruct, SyncLogging) == 817);
static_assert(offsetof(LoggingStruct, SyncRemote) == 821);

namespace morvane {

// Values of LoggingStruct::DataLogging, ResultsLogging and ExportLogging
// (ExportLogging knows no kToRemote: any value but kOn is off).
namespace logging_mode {
inline constexpr std::int32_t kToRemote = -1;  // to the remote-control channel; no file
inline constexpr std::int32_t kOff = 0;
inline constexpr std::int32_t kOn = 1;
}  // namespace logging_mode

// Values of LoggingStruct::ResultsFormat.
namespace results_format {
inline constexpr std::int32_t kMathProgram = 0;  // no header lines, dates as digits
inline constexpr std::int32_t kSpreadsheet = 1;  // header lines, dates with slashes
}  // namespace results_format

// Values of LoggingStruct::LoggingMethod: what ends a logging run.
namespace logging_method {
inline constexpr std::int32_t kNoLimit = 0;
inline constexpr std::int32_t kFrameCount = 1;  // NumberFrames logged frames
inline constexpr std::int32_t kTime = 2;        // Time seconds
}  // namespace logging_method

// Values of LoggingStruct::PassFailFilter, while pass/fail testing is on.
namespace pass_fail_filter {
inline constexpr std::int32_t kAll = 0;
inline constexpr std::int32_t kPassed = 1;
inline constexpr std::int32_t kFailed = 2;
}  // namespace pass_fail_filter

// Bits of LoggingStruct::SyncLogging (the logs that go to the remote-control
// channel) and SyncRemote (the signals the remote-control library gives back).
namespace sync_bits {
inline constexpr std::int32_t kData = 2;
inline constexpr std::int32_t kResults = 8;
}  // namespace sync_bits

ExportStruct DefaultExportStruct();
FROGStruct DefaultFROGStruct();
PrintStruct DefaultPrintStruct();
LoadSaveStruct DefaultLoadSaveStruct();
LoggingStruct DefaultLoggingStruct();

}  // namespace morvane
