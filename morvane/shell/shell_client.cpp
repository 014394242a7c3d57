/*
 * Picks the MDI client for the shell: the one the installed maker builds, else a bare window whose
 * services do nothing and whose configuration object stays null, even after Init.
 */
#include "morvane/shell/shell_client.h"

#include "morvane/config/neighbours.h"

namespace morvane {
namespace {

// The client when none is installed: the frame's client area, no measurement
// objects.
class BareClient : public TMDIClient, public ShellClientServices {
 public:
  explicit BareClient(TModule* module) : TMDIClient(module) {}
  TMDIClient& ClientWindow() override { return *this; }
  void Init(TBottomStatusBar*, const char*) override {}
  TConfig* GetConfig() const override { return nullptr; }
  void BeamNew() override {}
  void ResultsNew() override {}
  void TiltRotateNew() override {}
  void MakeLUT() override {}
  void LoadFiles(TIBagAsVector<TFileDroplet>&) override {}
};

}  // namespace

ShellClientServices* MakeShellClient(TModule* module) {
  const MDIClientMaker& maker = InstalledNeighbours().make_mdi_client;
  if (maker) {
    // A null from the maker falls through to the bare client, so the caller gets a client either
    // way.
    if (ShellClientServices* client = maker(module)) return client;
  }
  return new BareClient(module);
}

}  // namespace morvane
