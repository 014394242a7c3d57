// TResults: the MDI child that shows the results of the current frame and of
// the M2 run as text rows (ResultRows): label, current value coloured by its
// pass/fail flag, optionally the four run statistics, and unit. Made once by
// the MDI client, shown maximised into its pane beside the beam and plot
// windows, refreshed by every results notification (kResultsReady) and settings
// change, and drawn through an off-screen bitmap. Every paint (and every
// minimise) posts kResultsShown with the frame shown to the MDI client: the capture
// object hands a frame's driver buffer back only after it.
//
//   auto* results = new TResults(client, config, frameBuffer);
//   results->Attr = results->GetMaxSizeAndPosition();
//   results->Create();
//   results->ShowWindow(SW_SHOWMAXIMIZED);
//   config->SetResultsWin(results);
#pragma once

#include <memory>

#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/results/result_rows.h"
#include "platform/owl/mdi_child.h"
#include "platform/owl/menu.h"

class TConfig;

namespace morvane {

// The commands of the results menu (menu 10900).
inline constexpr UINT CM_RESULTSQUANT = 15001, CM_RESULTSELLIP = 15009, CM_RESULTSGAUSS = 15010,
                      CM_RESULTSTOPHAT = 15012, CM_RESULTSDIVERGENCE = 15014, CM_RESULTSHISTOGRAM = 15017,
                      CM_RESULTSSTATISTICS = 15018, CM_RESULTSRESETSTATISTICS = 15023, CM_RESULTSCOPY = 15005;
inline constexpr int kResultsMenu = 10900;
inline constexpr int kResultsIcon = 22103;  // the window's icon
// The window's help topic.
inline constexpr UINT kResultsHelpTopic = 26001;
// The most the clipboard text holds.
inline constexpr std::size_t kClipboardText = 10240;

// Registers menu 10900 as the program's.
void RegisterResultsMenu();

}  // namespace morvane

class TResults : public TMDIChild, public morvane::ResultRows, public morvane::ResultsServices {
 public:
  TResults(TMDIClient& parent, TConfig* config, morvane::FrameBufferServices* frameBuffer, const char* title = nullptr,
           TWindow* clientWnd = nullptr, bool shrinkToClient = false, TModule* module = nullptr);
  ~TResults() override;

  // The creation attributes with X = Y = 1 and the size of the pane the
  // active beam window and the M2 plot leave in the MDI client.
  TWindowAttr GetMaxSizeAndPosition();
  LPCSTR GetClassName() override { return "Results"; }
  HWND GetHandle() const override { return TMDIChild::GetHandle(); }
  void GetWindowClass(WNDCLASS& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void SetupWindow() override;

  LRESULT CcUpdateConfig(WPARAM, LPARAM);
  LRESULT CcResults(WPARAM, LPARAM);
  void EvPopup(UINT id);
  void EvHScroll(UINT code, UINT pos, HWND);
  void EvVScroll(UINT code, UINT pos, HWND);
  void EvLButtonDblClk(UINT, TPoint&);
  void EvLButtonDown(UINT, TPoint&);
  void EvNCRButtonDown(UINT modKeys, TPoint& point) { EvRButtonDown(modKeys, point); }
  void EvRButtonDown(UINT, TPoint&) {}
  void EvSize(UINT sizeType, TSize& size);
  // The user cannot close the window; it goes with the MDI client.
  void EvClose() {}

  int GetNumColumns() const { return NumColumns; }
  int GetColumn() const { return Column; }
  int GetTopIndex() const { return TopIndex; }
  int GetMaxIndex() const { return MaxIndex; }
  int GetUnitsLoc() const { return UnitsLoc; }
  bool HasSurface() const { return hBigWinGDC != nullptr; }

 protected:
  void SizeWindows(bool resetScroll);
  void NewBigWinG();
  void DeleteBigWinG();
  void PostShown();

  int ValuesLoc = 0;
  int ValuesWidth = 1;
  int NumColumns = 1;
  int Column = 0;
  int UnitsLoc = 0;
  int ItemHeight = 1;
  HDC hBigWinGDC = nullptr;
  HBITMAP hBigBitmap = nullptr;
  HBITMAP hOldBitmap = nullptr;
  int TopIndex = 0;
  int MaxIndex = 0;
  int ItemsDisplayed = 0;
  std::unique_ptr<TPopupMenu> PopupMenu;

 private:
  bool sizing_ = false;  // a maximise moves the window, which sizes it again

  DECLARE_RESPONSE_TABLE(TResults);
};
