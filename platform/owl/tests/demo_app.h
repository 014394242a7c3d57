// A small MDI application on the class library, for its tests and for the
// picture the display test takes: a decorated MDI frame with a menu, a
// control bar (command buttons, a Grid button that toggles, separators, a
// text gadget; tool tips) and a status bar,
// MDI children that draw a chart, a settings dialog with a transfer buffer,
// and a two-page printout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/owl/owl.h"

namespace owl_demo {

enum : int {
  CM_FILENEW = 101,
  CM_FILEPRINT = 102,
  CM_FILEPRINTSETUP = 103,
  CM_SETTINGS = 104,
  CM_EXIT = 105,
  CM_EDITCOPY = 201,
  CM_EDITPASTE = 202,  // nobody handles it: always greyed
  CM_HELPABOUT = 301,
  CM_GRID = 302,  // the frame's enabler checks it
  IdMenu = 100,
  IdSettingsDialog = 200,
  IdTextGadget = 400,
};

// Who carried out which command, in order ("child 1: 201", "frame: 101", ...).
extern std::vector<std::string> handled;

// The settings dialog's controls, in creation order, and its buffer.
enum : int { IdGrid = 211, IdTitle = 212, IdUnits = 213, IdFrames = 214, IdGain = 215, IdColour = 216, IdMono = 217 };
struct TSettingsData {
  std::uint16_t Grid;
  char Title[32];
  TComboBoxData Units;
  TListBoxData Frames;
  TScrollBarData Gain;
  std::uint16_t Colour;
  std::uint16_t Mono;
};

class TDemoChild : public TMDIChild {
 public:
  TDemoChild(TMDIClient& client, int number);
  int Number;

 protected:
  void CmEditCopy();
  void CeEditCopy(TCommandEnabler& enabler);
  DECLARE_RESPONSE_TABLE(TDemoChild);
};

class TDemoFrame : public TDecoratedMDIFrame {
 public:
  TDemoFrame();
  TControlBar* ControlBar;
  TStatusBar* StatusBar;
  bool Grid = true;
  int Children = 0;
  TDemoChild* NewChild();

  void CmFileNew();
  void CmSettings();
  void CmFilePrint();
  void CmFilePrintSetup();
  void CmToggleGrid();
  void CeToggleGrid(TCommandEnabler& enabler);
  TSettingsData Settings{};
  TPrinter* Printer = nullptr;

 protected:
  DECLARE_RESPONSE_TABLE(TDemoFrame);
};

class TDemoApp : public TApplication {
 public:
  TDemoApp();
  ~TDemoApp() override;
  void InitMainWindow() override;
  TDemoFrame* Frame() const { return dynamic_cast<TDemoFrame*>(GetMainWindow()); }
  void CmHelpAbout();
  void CmFileExit();

  DECLARE_RESPONSE_TABLE(TDemoApp);
};

// Two pages: the first with a black box of a known place (a quarter inch in
// from the top-left corner, an inch square) and a heading, the second with
// text and lines, drawn under a mapping of 100 logical units per inch.
class TDemoPrintout : public TPrintout {
 public:
  explicit TDemoPrintout(const char* title) : TPrintout(title) {}
  bool HasPage(int page) override { return page >= 1 && page <= 2; }
  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;
  std::vector<int> Printed;
};

// Registers the demo's menu, strings, glyphs and dialog template once.
void RegisterResources();

}  // namespace owl_demo
