// The main frame's side of an outside M2 client: its registration through
// "GetQuorveldBuffers", its command messages and WM_COPYDATA commands, and the
// frame updates written into the shared block "M2Data%.2d".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/config/run_rule.h"
#include "morvane/frame_store/frame.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/outside_copy_data.h"
#include "morvane/shell/shell_values.h"
#include "platform/owl/button_gadget.h"
#include "platform/owl/gadget_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/message.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {

using morvane::OutsideClient;

// The control bar's ids the client reaches.
constexpr int kZLocationField = morvane::m2_toolbar::kZLocation;
constexpr int kNDValueField = morvane::m2_toolbar::kNDValue;
constexpr int kRealTimeButton = morvane::m2_toolbar::kRealTime;
constexpr int kLiveVideoButton = morvane::m2_toolbar::kLiveVideo;
constexpr UINT kBarReturn = morvane::kFieldEnter;

// While this is 0 no reply goes out, and CommandM2 answers -1 to everything but kClientEndProgram.
UINT BuffersMessage() { return morvane::shell::Values().MyMessageNumber; }

// Returns only when the client's window procedure has handled the reply, so the client can read
// the block before the frame writes to it again. Without a registered client the reply is dropped.
void SendReply(WPARAM code, LPARAM value) {
  if (const HWND client = OutsideClient().WindowThatWantsData; client && BuffersMessage()) {
    ::SendMessage(client, BuffersMessage(), code, value);
  }
}

// Returns at once; the client finds the reply in its queue later. Used for news that the frame
// need not wait on.
void PostReply(WPARAM code, LPARAM value) {
  if (const HWND client = OutsideClient().WindowThatWantsData; client && BuffersMessage()) {
    ::PostMessage(client, BuffersMessage(), code, value);
  }
}

// Runs both on unregistering and from the frame's destructor, so the fields are cleared to make a
// second call do nothing. A null hMapSharedFile also tells SetupQuorveldData to make a new block
// for the next client.
void CloseBlock() {
  auto& client = OutsideClient();
  if (client.AddressOfSharedFile) UnmapViewOfFile(client.AddressOfSharedFile);
  if (client.hMapSharedFile) CloseHandle(client.hMapSharedFile);
  client.AddressOfSharedFile = nullptr;
  client.hMapSharedFile = nullptr;
}

}  // namespace

bool ZEVPCFrame::MeasurementRuns() const {
  const TConfig* config = Config();
  return config && morvane::RunGoing(*config);
}

bool ZEVPCFrame::MotorsBusy() const {
  const TConfig* config = Config();
  return config && morvane::MotorsBusy(*config);
}

// Without a configuration or a client object both this and RunMayStop answer false, so neither a
// start nor a stop is accepted.
bool ZEVPCFrame::RunMayStart() const {
  const TConfig* config = Config();
  return config && Client && morvane::StartAllowed(*config, Client->CaptureVideoInput());
}

bool ZEVPCFrame::RunMayStop() const {
  const TConfig* config = Config();
  return config && Client && morvane::StopAllowed(*config, Client->CaptureVideoInput());
}

// Null when there is no bar, when the bar is not a gadget window, or when the id is absent or not
// a button. PressBarButton then fails and BarButtonDown reports the button as not down.
TButtonGadget* ZEVPCFrame::BarButton(int id) const {
  auto* bar = dynamic_cast<TGadgetWindow*>(M2Toolbar);
  return bar ? dynamic_cast<TButtonGadget*>(bar->GadgetWithId(id)) : nullptr;
}

// Presses (or releases) a switch of the control bar as a click would, and
// lets the bar act on it.
bool ZEVPCFrame::PressBarButton(int id, bool down) {
  TButtonGadget* button = BarButton(id);
  // A disabled button refuses the client just as it would refuse a click, and its state stays
  // untouched.
  if (!button || !button->GetEnabled()) return false;
  // The state is set before the post because the bar handles kBarReturn only later. True therefore
  // means that the request is queued, not that the bar has acted on it.
  button->SetButtonState(down ? TButtonGadget::Down : TButtonGadget::Up);
  ::PostMessage(M2Toolbar->GetHandle(), kBarReturn, static_cast<WPARAM>(id), 0);
  return true;
}

bool ZEVPCFrame::BarButtonDown(int id) const {
  const TButtonGadget* button = BarButton(id);
  return button && button->GetButtonState() == TButtonGadget::Down;
}

void ZEVPCFrame::CloseOutsideClient() { CloseBlock(); }

// Registers the window in `window` as the client and makes the shared block on first use. A later
// registration keeps the existing block and only replaces the window. The answer 0 stands for a
// refused registration as well as for an accepted one with no measurement running.
LRESULT ZEVPCFrame::SetupQuorveldData(WPARAM code, LPARAM window) {
  if (code != 0) return 0;
  const auto client = reinterpret_cast<HWND>(window);
  if (!client || !::IsWindow(client)) return 0;
  auto& state = OutsideClient();
  if (!state.hMapSharedFile) {
    // Without an instance number of its own the block's name would be another
    // process's too.
    const std::uint32_t number = morvane::GetM2WindowHandleNumber();
    if (number < 1 || number > 31) return 0;
    char name[16];
    // Number 7 gives "M2Data07"; with at most two digits the name takes 9 of the 16 bytes,
    // terminator included.
    std::snprintf(name, sizeof name, morvane::kClientBlockNameFormat, static_cast<int>(number));
    // INVALID_HANDLE_VALUE asks for memory backed by the paging file instead of a file on disk.
    const HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             static_cast<DWORD>(morvane::kClientBlockSize), name);
    if (!mapping) return 0;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
      // Both fields are still null here, so the next registration tries again from the start.
      CloseHandle(mapping);
      return 0;
    }
    // Stored only once both steps have succeeded, so the handle and the view are set together.
    state.hMapSharedFile = mapping;
    state.AddressOfSharedFile = view;
  }
  state.WindowThatWantsData = client;
  state.UnderAutomation = true;
  return MeasurementRuns() ? 1 : 0;
}

// Carries out one client command; `code` is the message number repeated in wParam. For most
// commands 0 means done or accepted and 1 refused, while the beam width and running queries answer
// with their value.
LRESULT ZEVPCFrame::CommandM2(WPARAM code, LPARAM argument) {
  auto& state = OutsideClient();
  const HWND client = Client ? Client->ClientWindow().GetHandle() : nullptr;
  // Handled ahead of the registration test, so the program can be ended without a registered
  // client. The run's stop is posted before the frame's close.
  if (code == morvane::kClientEndProgram) {
    ::PostMessage(client, WM_COMMAND, morvane::CM_RUNSTOPPED, 0);
    ::PostMessage(GetHandle(), WM_CLOSE, 0, 0);
    return 0;
  }
  if (!BuffersMessage() || !state.WindowThatWantsData) return -1;
  TConfig* config = Config();
  switch (code) {
    case morvane::kClientCopySettings:
      return CopySettingsM2(config);
    case morvane::kClientStart:
      // Answered 0 only for a start that will be carried out: the promise
      // keeps other starts out and holds the command past the motors
      // (application_runtime.cpp) until the run begins.
      if (!RunMayStart()) return 1;
      // Set before the post, so the promise already holds when the command is taken from the
      // queue. StopM2 uses the same CM_RUNSTOP to stop, so only the RunMayStart and RunMayStop
      // tests tell the two uses apart.
      state.StartPromised = true;
      ::PostMessage(client, WM_COMMAND, morvane::CM_RUNSTOP, 0);
      return 0;
    case morvane::kClientLiveVideo:
      // Pressing the button has an effect, so it comes last: a refusal for busy motors or a
      // running measurement leaves the bar unchanged.
      if (MotorsBusy() || MeasurementRuns() || !PressBarButton(kLiveVideoButton, true)) return 1;
      state.TrigLiveFrames = true;
      return 0;
    case morvane::kClientRealTime:
      // The conditional applies to the whole chain: 0 only when all three conditions hold.
      return !MotorsBusy() && !MeasurementRuns() && PressBarButton(kRealTimeButton, true) ? 0 : 1;
    case morvane::kClientBaseline:
      return BaselineM2(config);
    case morvane::kClientStop:
    case morvane::kBaselineCalibrated:
      return StopM2(client);
    case morvane::kClientUnregister:
      // With the block gone OfferM2 answers 0 without writing, and with the window cleared the
      // next command gets -1. Clearing HoldingNewFrames keeps one client's hold from blocking the
      // frames of the next.
      CloseBlock();
      state.WindowThatWantsData = nullptr;
      state.UnderAutomation = false;
      state.TrigLiveFrames = false;
      state.HoldingNewFrames = false;
      return 0;
    case morvane::kClientBeamWidthMethod:
      return config ? config->GetComputations().BeamWidthMethod : 0;
    case morvane::kClientRunning:
      return MeasurementRuns() ? 1 : 0;
    case morvane::kClientHold:
      // Any nonzero argument holds; 0 lets frames through again. The answer is the beam width
      // method, not a success code.
      state.HoldingNewFrames = argument != 0;
      return config ? config->GetComputations().BeamWidthMethod : 0;
    case morvane::kOfferFrame:
    case morvane::kOfferRun:
      return OfferM2(code, static_cast<int>(argument), config);
    case morvane::kClientSignal:
    case morvane::kClientTablePosition:
    case morvane::kClientNDValue:
      // The reply lies as far behind kReplySignal as the code lies behind kClientSignal, so both
      // groups of constants must keep the same order and spacing.
      if (state.AddressOfSharedFile) PostReply(morvane::kReplySignal + (code - morvane::kClientSignal), 0);
      return 0;
    // The kClientUnused codes of the response table end here. The answer waits until the box is
    // closed.
    default:
      ::MessageBox(GetHandle(), "Default CommandM2", "MSG Received", MB_OK);
      return 0;
  }
}

// Puts the current M2 record at its fixed offset in the block and then tells the client. The bytes
// are copied as they lie in memory, so the layout of M2Struct is part of the agreement with the
// client.
LRESULT ZEVPCFrame::CopySettingsM2(TConfig* config) {
  auto& state = OutsideClient();
  if (state.AddressOfSharedFile && config) {
    const M2Struct m2 = config->GetM2();
    std::memcpy(static_cast<char*>(state.AddressOfSharedFile) + morvane::kBlockM2, &m2, sizeof m2);
  }
  SendReply(morvane::kReplySettings, 0);
  return 0;
}

LRESULT ZEVPCFrame::BaselineM2(TConfig* config) {
  // CheckBaseline is reached only when a run may start, and its argument is true in every mode
  // except kManual. The client gets kReplyBaseline only after the check has succeeded.
  if (!config || !Client || !RunMayStart() ||
      !Client->CheckBaseline(config->GetM2().M2Mode != morvane::m2_mode::kManual)) {
    return 1;
  }
  PostReply(morvane::kReplyBaseline, 0);
  return 0;
}

// Stops what runs: the real-time or live-video button, else the measurement.
LRESULT ZEVPCFrame::StopM2(HWND client) {
  // One call stops one thing, with real time looked at first. A button that is down but disabled
  // gives 1, and the measurement is not tried instead.
  if (BarButtonDown(kRealTimeButton)) return PressBarButton(kRealTimeButton, false) ? 0 : 1;
  if (BarButtonDown(kLiveVideoButton)) {
    if (!PressBarButton(kLiveVideoButton, false)) return 1;
    // Cleared only after the bar has accepted the release, so a refused stop leaves the live
    // frames as they were.
    OutsideClient().TrigLiveFrames = false;
    return 0;
  }
  if (!RunMayStop()) return 1;
  // Sent, not posted: the run takes the request at once, so a stop answered 0
  // cannot be lost to the motors starting meanwhile.
  ::SendMessage(client, WM_COMMAND, morvane::CM_RUNSTOP, 0);
  return 0;
}

// A new frame or the run's end offered to the client (answer 1 while it holds
// new frames).
LRESULT ZEVPCFrame::OfferM2(WPARAM code, int frame, TConfig* config) {
  auto& state = OutsideClient();
  if (!state.AddressOfSharedFile) return 0;
  // Tested before anything is written, so a client that holds frames can read the block without it
  // changing.
  if (state.HoldingNewFrames) return 1;
  const bool live = config && (config->GetM2().RealTime || config->GetM2().LiveVideo || config->GetLiveVideo());
  // The run's end always gives the full update; a new frame gives it only outside real time and
  // live video. A kOfferFrame with RealTime set passes false, and WriteFrameUpdate then still
  // writes the M2 results but neither the statistics nor the plot picture.
  WriteFrameUpdate(frame, code == morvane::kOfferRun || !live);
  // Sent first, so the client can take the block's contents before the posted news of a frame or a
  // finished run arrives.
  SendReply(morvane::kReplyFrameWritten, frame);
  if (code == morvane::kOfferFrame) {
    PostReply(morvane::kReplyNewFrame, frame);
  } else {
    PostReply(morvane::kReplyRunFinished, 0);
  }
  return 0;
}

// The records, the frame's info and its pixel rows; a frame without a header
// or pixels, or one too large for the block, writes nothing.
void ZEVPCFrame::WriteFrameUpdate(int frame, bool runUpdate) {
  TConfig* config = Config();
  auto* block = static_cast<char*>(OutsideClient().AddressOfSharedFile);
  if (!config || !block) return;
  ZEVHeader* header = config->GetInfo(frame);
  TFrame<short>* pixels = config->GetFramePtr(frame);
  if (!header || !pixels || !pixels->p) return;
  const morvane::FrameInfoStruct info = morvane::MakeFrameInfo(*header);
  // The header's size may be smaller than the stored frame but not larger, or the row copies below
  // would read past the stored pixels. Ruling out zero and negative sizes also keeps the
  // conversions to size_t below correct.
  if (info.width <= 0 || info.height <= 0 || info.width > pixels->Cols || info.height > pixels->Rows) return;
  // Two bytes for each pixel: a frame 640 wide and 480 high has rows of 1280 bytes and needs
  // 614400 bytes behind kBlockPixels.
  const std::size_t row_bytes = static_cast<std::size_t>(info.width) * 2;
  if (morvane::kBlockPixels + row_bytes * static_cast<std::size_t>(info.height) > morvane::kClientBlockSize) return;

  const M2Struct m2 = config->GetM2();
  std::memcpy(block + morvane::kBlockM2, &m2, sizeof m2);
  const ResultsStruct results = config->GetResults(true);
  std::memcpy(block + morvane::kBlockResults, &results, sizeof results);
  // Parts skipped here or below are not cleared, so the block keeps what an earlier update wrote
  // there.
  if (runUpdate || m2.RealTime) {
    const M2ResultsStruct m2_results = config->GetM2Results();
    std::memcpy(block + morvane::kBlockM2Results, &m2_results, sizeof m2_results);
  }
  if (runUpdate && m2.Statistics) {
    const M2StatisticsStruct statistics = config->GetStatistics();
    std::memcpy(block + morvane::kBlockStatistics, &statistics, sizeof statistics);
  }
  std::memcpy(block + morvane::kBlockFrameInfo, &info, sizeof info);
  // The stored rows are reached through pointers and can be wider than the picture, so each is
  // copied alone and they lie without gaps in the block. At width 640, row 2 starts 2560 bytes
  // behind kBlockPixels.
  for (int row = 0; row < info.height; ++row) {
    std::memcpy(block + morvane::kBlockPixels + row_bytes * static_cast<std::size_t>(row), pixels->p[row], row_bytes);
  }
  // The pictures follow the rows; one that is missing or does not fit ends
  // the update there.
  if (!Client) return;
  auto* bytes = reinterpret_cast<unsigned char*>(block);
  const std::size_t behind_rows = morvane::kBlockPixels + row_bytes * static_cast<std::size_t>(info.height);
  const std::size_t behind_beam =
      morvane::shell::PutPicture(bytes, morvane::kClientBlockSize, behind_rows, Client->BeamPicture());
  // A zero offset means that no beam picture was put, so there is no place from which the plot
  // could follow.
  if (runUpdate && behind_beam) {
    morvane::shell::PutPicture(bytes, morvane::kClientBlockSize, behind_beam, Client->PlotPicture());
  }
}

// Decodes the client's data, carries out the action or stores the changed settings, and reports
// through kReplyCopyData. The return value is 0 in every case, so the client learns the outcome
// only from that reply.
LRESULT ZEVPCFrame::EvCopyData(WPARAM sender, LPARAM data) {
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(data);
  TConfig* config = Config();
  // Only the registered client may change settings, load or save files.
  if (!copy || !config || !OutsideClient().WindowThatWantsData ||
      reinterpret_cast<HWND>(sender) != OutsideClient().WindowThatWantsData) {
    return 0;
  }
  // The decoder changes these copies, not the configuration; they take effect only if it asks for
  // them to be stored.
  morvane::shell::CopyDataSettings copies{config->GetM2(), config->GetCamera(), config->GetComputations(),
                                          config->GetDisplay()};
  const bool running = MeasurementRuns();
  morvane::shell::CopyDataDecision decision =
      morvane::shell::DecodeCopyData(copy->dwData, copy->lpData, copy->cbData, running, copies);
  using morvane::shell::CopyDataAction;
  switch (decision.action) {
    case CopyDataAction::kND:
    case CopyDataAction::kTablePosition: {
      const int id = decision.action == CopyDataAction::kND ? kNDValueField : kZLocationField;
      const HWND field = M2Toolbar && M2Toolbar->GetHandle() ? ::GetDlgItem(M2Toolbar->GetHandle(), id) : nullptr;
      const bool live = BarButtonDown(kLiveVideoButton);
      // The field takes a value when it is enabled and nothing is measured, or at any time while
      // the live video button is down. Otherwise the decoder's reply stands.
      if (field && ((::IsWindowEnabled(field) && !running) || live)) {
        char text[32];
        // The field gets two decimals, so 12.346 is entered as "12.35". The posted kBarReturn then
        // makes the bar treat it as typed and confirmed.
        std::snprintf(text, sizeof text, "%.2f", decision.value);
        ::SetWindowText(field, text);
        ::PostMessage(M2Toolbar->GetHandle(), kBarReturn, static_cast<WPARAM>(id), 0);
        decision.reply = morvane::shell::kCopyAccepted;
      }
      break;
    }
    case CopyDataAction::kLoadConfig: {
      // The name becomes the configuration's only when the file loaded.
      if (config->RestoreConfig(decision.file.c_str())) {
        // Read after the load, so the restored values are kept and only the name changes.
        MiscStruct misc = config->GetMisc();
        std::snprintf(misc.ConfigFileName, sizeof misc.ConfigFileName, "%s", decision.file.c_str());
        config->SetMisc(misc);
        SendReply(morvane::kReplyCopyData, morvane::shell::kCopyAccepted);
        PostReply(morvane::kReplyConfigLoaded, 0);
        return 0;
      }
      decision.reply = morvane::shell::kCopyRefused;
      break;
    }
    case CopyDataAction::kSaveFrames: {
      LoadSaveStruct save = config->GetLoadSave();
      std::snprintf(save.FileName, sizeof save.FileName, "%s", decision.file.c_str());
      // The new name stays in the configuration even when saving the frames fails.
      config->SetLoadSave(save);
      decision.reply =
          Client && Client->SaveFrames(save) ? morvane::shell::kCopyAccepted : morvane::shell::kCopyRefused;
      break;
    }
    case CopyDataAction::kNone:
      break;
  }
  // The copies began as the current settings, so the records that the decoder did not touch are
  // written back with the values they had.
  if (decision.store) {
    config->SetDisplay(copies.display);
    config->SetCamera(copies.camera, false);
    config->SetComputations(copies.computations);
    config->SetM2(copies.m2);
  }
  // A thread waiting in SendMessage still takes messages sent to it, so this reply can reach the
  // client while its own WM_COPYDATA call has not yet returned.
  SendReply(morvane::kReplyCopyData, decision.reply);
  return 0;
}
