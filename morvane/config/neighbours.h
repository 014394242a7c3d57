// Morvane's replaceable neighbours in one place: the objects, windows and
// limits that the configuration object and the frame store reach without
// knowing their classes. The program's start-up installs one set once, before
// the configuration object is built; a test fixture installs its own and puts
// the previous set back. Each coming dialog, window and controller adds a
// member here, not a global of its own.
//
//   morvane::Neighbours neighbours;
//   neighbours.make_dialog = [](const morvane::DialogRequest& request) { ... };
//   morvane::InstallNeighbours(std::move(neighbours));
//
// The program's start-up installs driver::TVxDCallMaker (driver/install.h),
// results::TUnitsMaker (results/install.h), status::TStatusOpMaker
// (status/install.h), the print dialog, the about box and the printout
// (report/install.h), the export progress window (output/export_image.h),
// the window handles and the MDI client's maker.
//
// An empty member takes its default: no units object and no driver access
// (the program then runs as without a driver); a settings dialog that does
// nothing, writes one line to stderr and answers IDCANCEL; a progress window
// that shows nothing; the frame store bounded by physical memory; no main
// window to retitle; no window handle for any window object; overlay lists
// always allowed; an MDI client without measurement objects
// (shell/shell_client.h); no M2 control bar; no capture objects of the M2
// run modes (the MDI client then takes a plain TCapture); no export progress
// window; no printout (nothing is printed).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "morvane/config/config_services.h"
#include "platform/win/kernel/windef.h"

class TCapture;
class TComputations;
class TConfig;
class TFrameBuffer;
class TModule;
class TPrinter;
class TPrintout;
class TWindow;

namespace morvane {

class ShellClientServices;  // the MDI client as the shell sees it (shell/shell_client.h)

// A modal settings dialog: Execute runs it and returns the id of the button
// that ended it; it applies its results through the configuration's setters.
class ModalDialogServices {
 public:
  virtual ~ModalDialogServices() = default;
  virtual int Execute() = 0;
};

// The dialog resources of the menu commands.
inline constexpr int kCameraDialogResource = 12000;
inline constexpr int kCaptureDialogResource = 13000;
inline constexpr int kM2DialogResource = 17000;
// "File Exists - Append or Overwrite?", before a frame set is saved into an
// existing file: Execute answers 6 Append, 5 Overwrite, 7 No, or another value
// when the dialog was closed otherwise.
inline constexpr int kAppendOverDialogResource = 21600;
inline constexpr int kAppendAnswer = 6;
inline constexpr int kOverwriteAnswer = 5;
inline constexpr int kNoAnswer = 7;
// The progress window.
inline constexpr int kStatusOpResource = 25000;
// The File menu's settings dialogs: load and save of frame files, logging,
// image export, FROG file, printing (the last with `printer` set).
inline constexpr int kLoadDialogResource = 21000;
inline constexpr int kSaveDialogResource = 21200;
inline constexpr int kLoggingDialogResource = 20000;
inline constexpr int kExportDialogResource = 21400;
inline constexpr int kFROGDialogResource = 11500;
inline constexpr int kPrintDialogResource = 22200;
// The export progress window ("Export Image Status").
inline constexpr int kExportProgressResource = 21500;

// What a dialog is built with. `units` is set for the camera dialog only,
// `file_name` for the append-or-overwrite dialog only, `printer` for the
// print dialog only.
struct DialogRequest {
  int resource;
  TWindow* parent;
  TConfig* config;
  UnitsServices* units;
  const char* file_name = nullptr;
  TPrinter* printer = nullptr;
};

// The export progress window: an MDI child of the client showing a dialog
// with the export's progress; made shown, closed when it is deleted.
class ExportProgressServices {
 public:
  virtual ~ExportProgressServices() = default;
  // The dialog the export reports its progress in.
  virtual TDialog* GetClientDialog() = 0;
};

struct ExportProgressRequest {
  MDIClientServices* client;
  int resource;
  const char* title;
};

// What the printout of one page is built with: the printer, the job's title,
// `scale` and `printFrame` (a frame page with the beam image and the frame's
// results; otherwise the M2 page), the configuration and the frame store.
struct PrintoutRequest {
  TPrinter* printer;
  const char* title;
  bool scale;
  bool printFrame;
  TConfig* config;
  TFrameBuffer* frames;
};

// What a progress window is built with.
struct StatusOpRequest {
  MDIClientServices* client;
  int resource;
  const char* title;
};

// How much frame memory the frame store may take (frame_memory.h).
struct FrameMemoryLimits {
  // The most numbered frames the store may hold; 0: as many as the machine's
  // physical memory backs.
  int max_frames = 0;
  // Asked before each frame is allocated; false makes that allocation fail.
  // Empty: always allowed.
  std::function<bool()> may_allocate;
};

// Asked before an overlay of the 2-D view (aperture outlines, cross-hair,
// cursor lines and profiles) takes a list of `bytes`; false makes that
// allocation fail. Empty: always allowed.
using OverlayAllocationCheck = std::function<bool(std::size_t bytes)>;

using UnitsMaker = std::function<std::unique_ptr<UnitsServices>(TConfig* config)>;
using VxDCallMaker = std::function<std::unique_ptr<VxDCallServices>(TConfig* config, HWND window)>;
// Returns null when the dialog cannot be allocated; may also throw std::bad_alloc.
using DialogMaker = std::function<std::unique_ptr<ModalDialogServices>(const DialogRequest& request)>;
using StatusOpMaker = std::function<std::unique_ptr<StatusOpServices>(const StatusOpRequest& request)>;
using ExportProgressMaker =
    std::function<std::unique_ptr<ExportProgressServices>(const ExportProgressRequest& request)>;
using PrintoutMaker = std::function<std::unique_ptr<TPrintout>(const PrintoutRequest& request)>;
// The handle of the main frame window, once it exists.
using MainWindowHandleGetter = std::function<HWND(TWindow* window)>;
// The handle of one of the program's windows (the M² control bar, which the
// motor controllers post their ends of moves to), once it exists.
using WindowHandleGetter = std::function<HWND(TWindow* window)>;
// A new MDI client object (its window not made yet); the main frame built
// around it owns it.
using MDIClientMaker = std::function<ShellClientServices*(TModule* module)>;
// The kinds of capture object the MDI client keeps: plain acquisition and
// the four M2 run modes.
enum class CaptureKind { kPlain, kAuto, kAutoRealTime, kManual, kManualRealTime };

// What a capture object is built with: the MDI client, the configuration, its
// driver access (null without one), the frame store, the computations, and the
// video sync the previous capture object saw.
struct CaptureRequest {
  MDIClientServices* client;
  TConfig* config;
  VxDCallServices* vxd;
  TFrameBuffer* frame_buffer;
  TComputations* computations;
  bool video_input;
};

// A new capture object of `kind`; null for a kind it does not build.
using CaptureMaker = std::function<std::unique_ptr<TCapture>(CaptureKind kind, const CaptureRequest& request)>;
// A new M2 control bar for the main frame `frame` (its window not made yet):
// a child of the frame, which docks it at its top and owns it.
using M2ToolbarMaker = std::function<TWindow*(TConfig* config, TWindow* frame)>;

struct Neighbours {
  UnitsMaker make_units;                        // the units object, owned by the configuration
  VxDCallMaker make_vxd_call;                   // the driver access, owned by the configuration
  DialogMaker make_dialog;                      // the settings and append-or-overwrite dialogs
  StatusOpMaker make_status_op;                 // the progress window
  FrameMemoryLimits frame_memory;               // the frame store's limits
  MainWindowHandleGetter main_window_handle;    // the main window, retitled with the configuration
  WindowHandleGetter window_handle;             // any window of the program, by its object
  OverlayAllocationCheck overlay_may_allocate;  // the 2-D view's overlay lists
  MDIClientMaker make_mdi_client;               // the MDI client, built by the application object
  M2ToolbarMaker make_m2_toolbar;               // the M2 control bar, built by the main frame
  CaptureMaker make_capture;                    // the M2 run modes, built by the MDI client
  ExportProgressMaker make_export_progress;     // the export progress window
  PrintoutMaker make_printout;                  // the printout of a frame or of the M2 page
};

// Installs `neighbours` for the whole process and returns the set it replaces.
// Called on the GUI thread, before the objects that use them exist.
Neighbours InstallNeighbours(Neighbours neighbours);
const Neighbours& InstalledNeighbours();

// Installs a set for its lifetime and then puts the previous one back.
class ScopedNeighbours {
 public:
  explicit ScopedNeighbours(Neighbours neighbours) : previous_(InstallNeighbours(std::move(neighbours))) {}
  ~ScopedNeighbours() { InstallNeighbours(std::move(previous_)); }
  ScopedNeighbours(const ScopedNeighbours&) = delete;
  ScopedNeighbours& operator=(const ScopedNeighbours&) = delete;

 private:
  Neighbours previous_;
};

// The installed makers, with the defaults above.
std::unique_ptr<UnitsServices> MakeUnits(TConfig* config);
std::unique_ptr<VxDCallServices> MakeVxDCall(TConfig* config, HWND window);
std::unique_ptr<ModalDialogServices> MakeDialog(const DialogRequest& request);
// What MakeDialog gives without a maker: a dialog that is not available.
std::unique_ptr<ModalDialogServices> MakeUnavailableDialog(int resource);
// A shown progress window; never null.
std::unique_ptr<StatusOpServices> MakeStatusOp(const StatusOpRequest& request);
// A shown export progress window; null without a maker.
std::unique_ptr<ExportProgressServices> MakeExportProgress(const ExportProgressRequest& request);
// A printout; null (after one line to stderr) without a maker.
std::unique_ptr<TPrintout> MakePrintout(const PrintoutRequest& request);

}  // namespace morvane
