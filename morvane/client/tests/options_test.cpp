// The Options and factory commands, the password entry and the command
// enablers of the MDI client.
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>

#include "morvane/capture/capture.h"
#include "morvane/access/access_codes.h"
#include "morvane/client/tests/commands_fixture.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "platform/owl/command_enabler.h"
#include "platform/owl/input_dialog.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"
#include "testing/scripted_dialogs.h"

namespace client_test {
namespace {

using ::testing::ElementsAre;

// The defaults of a fresh installation.
constexpr const char* kLockCode = "4826150379";
// Written in lower case here; a test below types it in mixed case and expects the same effect.
constexpr const char* kFactoryPassword = "qz7m2k9w4t";
// Counted from 0: the bar has seven entries without the factory menu, so an added one lands at
// index 7.
constexpr int kFactoryPosition = 7;

// Types `text` into the password dialog's entry, key by key, and presses OK.
void TypePassword(testing_kit::ScriptedDialogs& dialogs, std::string text) {
  // The action runs later, when the dialog is shown, so it keeps its own copy of the text.
  dialogs.Answer(IDOK, [text](HWND dialog) {
    HWND entry = GetDlgItem(dialog, TInputDialog::ID_INPUT);
    // Sent as key presses because an edit control applies its length limit to typing, not to text
    // set by a program. The cast keeps a character above 127 from becoming a negative code.
    for (char c : text) SendMessage(entry, WM_CHAR, static_cast<unsigned char>(c), 0);
  });
}

// Adds helpers for entering a password, for playing the receiver of the lock message and for
// recognising the factory menu on the bar.
class OptionsTest : public ClientTest {
 protected:
  // The password entry as the menu runs it; the dialog as it was shown.
  testing_kit::ScriptedDialogs::Shown EnterPassword(const std::string& text) {
    testing_kit::ScriptedDialogs dialogs;
    TypePassword(dialogs, text);
    Command(morvane::CM_OPTIONSPASSWORD);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    // The check above does not stop the function, so an empty record is returned when no dialog
    // came up instead of indexing an empty list.
    return dialogs.shown().empty() ? testing_kit::ScriptedDialogs::Shown{} : dialogs.shown()[0];
  }

  // What the relay does with the lock notification: the new state stored.
  void RelayLock() {
    // Take hands over the waiting messages and removes them, so a second call sees only new ones
    // and locks_ ends as 1, 0.
    for (LPARAM state : Take(morvane::kConfigLock)) {
      MiscStruct misc = config_->GetMisc();
      misc.ConfigLockOut = static_cast<std::int32_t>(state);
      // The client only announces the new state; storing it is left to the receiver, so a test
      // that wants the lock to take hold must call this after the entry.
      config_->SetMisc(misc);
      locks_.push_back(state);
    }
  }

  bool FactoryMenuShown() const {
    HMENU bar = Menu();
    // Null when there is no entry at this position or when it is not a popup.
    if (!GetSubMenu(bar, kFactoryPosition)) return false;
    char text[32] = "";
    GetMenuString(bar, kFactoryPosition, text, sizeof text, MF_BYPOSITION);
    // The caption is compared as well, since another popup can stand at this position; the text
    // includes the mnemonic's ampersand.
    return std::string(text) == "Factor&y";
  }

  // The announced states in order, gathered over several RelayLock calls.
  std::vector<LPARAM> locks_;
};

// Twenty letters are typed and the entry keeps the first fifteen, "a" to "o". The cut text matches
// neither password, so no lock message is sent and no menu appears.
TEST_F(OptionsTest, ThePasswordDialogAsksForAtMostFifteenCharacters) {
  const auto shown = EnterPassword("abcdefghijklmnopqrst");
  EXPECT_EQ(shown.caption, "Password");
  EXPECT_EQ(shown.texts_in.at(TInputDialog::ID_PROMPT), "Enter Password to Lock/Unlock Configuration changes:");
  EXPECT_EQ(shown.texts_in.at(TInputDialog::ID_INPUT), "");
  EXPECT_EQ(shown.texts_out.at(TInputDialog::ID_INPUT), "abcdefghijklmno");
  EXPECT_TRUE(Take(morvane::kConfigLock).empty());
  EXPECT_FALSE(FactoryMenuShown());
}

// Each correct entry asks for the opposite of the current state, so the messages read 1 and then
// 0. The state is relayed in between, as the running program would do.
TEST_F(OptionsTest, TheLockCodeTwiceReturnsToTheFirstState) {
  EnterPassword(kLockCode);
  RelayLock();
  EXPECT_EQ(+config_->GetMisc().ConfigLockOut, 1);
  EnterPassword(kLockCode);
  RelayLock();
  EXPECT_EQ(+config_->GetMisc().ConfigLockOut, 0);
  EXPECT_THAT(locks_, ElementsAre(1, 0));
}

TEST_F(OptionsTest, WrongOrCancelledEntriesDoNothing) {
  // Near misses: a wrong last digit, nothing at all, a password short by one character and a code
  // followed by a blank. The entry must match in full and is not trimmed.
  for (const char* typed : {"4826150378", "", "qz7m2k9w4", "4826150379 "}) {
    EnterPassword(typed);
  }
  testing_kit::ScriptedDialogs dialogs;
  // The right code is in the entry this time, so Cancel alone has to prevent the effect.
  dialogs.Answer(IDCANCEL, [](HWND dialog) { SetDlgItemText(dialog, TInputDialog::ID_INPUT, kLockCode); });
  Command(morvane::CM_OPTIONSPASSWORD);
  // Nothing was taken before this point, so the check covers every entry above as well as the
  // cancelled one.
  EXPECT_TRUE(Take(morvane::kConfigLock).empty());
  EXPECT_FALSE(FactoryMenuShown());
}

TEST_F(OptionsTest, TheFactoryPasswordInMixedCaseTogglesTheFactoryMenu) {
  MiscStruct misc = config_->GetMisc();
  // All four are switched on so that removing the menu can show which ones it clears: the first
  // three go off, while SaveConfig stays on.
  misc.IntGain = misc.VxDError = misc.PanZoom = misc.SaveConfig = true;
  config_->SetMisc(misc);

  EnterPassword("QZ7m2K9w4T");
  ASSERT_TRUE(FactoryMenuShown());
  EXPECT_TRUE(config_->GetMisc().IntGain);  // adding it changes no setting
  HMENU factory = GetSubMenu(Menu(), kFactoryPosition);
  EXPECT_EQ(GetMenuItemID(factory, 0), morvane::CM_FACTORYINTGAIN);

  // The second entry finds the menu in place and takes it away, which is when the settings are
  // reset.
  EnterPassword(kFactoryPassword);
  EXPECT_FALSE(FactoryMenuShown());
  // Seven entries again, so the whole popup is gone and not just its items.
  EXPECT_EQ(GetMenuItemCount(Menu()), kFactoryPosition);
  const MiscStruct after = config_->GetMisc();
  EXPECT_FALSE(after.IntGain || after.VxDError || after.PanZoom);
  EXPECT_TRUE(after.SaveConfig);
  EXPECT_TRUE(Take(morvane::kConfigLock).empty());
}

// The toggle goes by position and not by caption: whatever popup stands at index 7 is removed, and
// the factory menu is not added in that same step.
TEST_F(OptionsTest, AnotherPopupAtTheFactoryPlaceIsRemovedInstead) {
  HMENU other = CreatePopupMenu();
  AppendMenu(other, MF_STRING, 4242, "&Other");
  // Appending to a bar of seven entries puts the new popup at index 7, the factory menu's place.
  AppendMenu(Menu(), MF_POPUP, reinterpret_cast<UINT_PTR>(other), "&Tools");
  EnterPassword(kFactoryPassword);
  EXPECT_EQ(GetMenuItemCount(Menu()), kFactoryPosition);
  EXPECT_FALSE(FactoryMenuShown());
}

TEST_F(OptionsTest, AnInstallationsOwnValuesReplaceTheDefaults) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, morvane::access::kAccessKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  // The registry holds a converted form of the code rather than the typed text; an empty result
  // would mean that the conversion failed.
  const std::string lock = morvane::access::MakeAccessSetting("1111122222");
  ASSERT_FALSE(lock.empty());
  // The size counts the terminating null, which a REG_SZ value is expected to include.
  RegSetValueEx(key, "LockCode", 0, REG_SZ, reinterpret_cast<const BYTE*>(lock.c_str()),
                static_cast<DWORD>(lock.size() + 1));
  RegCloseKey(key);
  // The built-in code must stop working once the installation has its own, instead of being
  // accepted beside it.
  EnterPassword(kLockCode);
  EXPECT_TRUE(Take(morvane::kConfigLock).empty());
  EnterPassword("1111122222");
  EXPECT_THAT(Take(morvane::kConfigLock), ElementsAre(1));
  // Only the lock code was written, and each value falls back to its default separately.
  EnterPassword(kFactoryPassword);  // still the default
  EXPECT_TRUE(FactoryMenuShown());
}

// Twelve commands are sent but only camera, capture and M2 ask for a dialog, in the order sent;
// the spare identifiers and the other three ask for none.
TEST_F(OptionsTest, OptionsCommandsReachOnlyTheConfigurationsDialogs) {
  for (UINT id :
       {morvane::CM_OPTIONSAPERTURE, morvane::CM_OPTIONSCAMERA, morvane::CM_OPTIONSCAPTURE,
        morvane::CM_OPTIONSCOMPUTATIONS, morvane::CM_OPTIONSDISPLAY, morvane::CM_OPTIONSM2,
        morvane::CM_OPTIONSSPARE_FIRST, morvane::CM_OPTIONSSPARE_FIRST + 1, morvane::CM_OPTIONSSPARE_FIRST + 2,
        morvane::CM_OPTIONSSPARE_FIRST + 3, morvane::CM_OPTIONSSPARE_FIRST + 4, morvane::CM_OPTIONSSPARE_LAST}) {
    Command(id);
  }
  std::vector<int> resources;
  for (const morvane::DialogRequest& request : dialogs_) resources.push_back(request.resource);
  EXPECT_THAT(resources,
              ElementsAre(morvane::kCameraDialogResource, morvane::kCaptureDialogResource, morvane::kM2DialogResource));
}

TEST_F(OptionsTest, FactoryCommandsToggleTheirFlagAndMark) {
  // The menu has to be on the bar first, because the marks checked below belong to its items.
  EnterPassword(kFactoryPassword);
  struct Case {
    UINT id;
    // A pointer to member lets one loop read a different flag for each command.
    bool MiscStruct::*flag;
  };
  for (const Case& c : {Case{morvane::CM_FACTORYINTGAIN, &MiscStruct::IntGain},
                        Case{morvane::CM_FACTORYVXDERROR, &MiscStruct::VxDError},
                        Case{morvane::CM_FACTORYSAVECONFIG, &MiscStruct::SaveConfig},
                        Case{morvane::CM_FACTORYCHOPNEGATIVE, &MiscStruct::ChopNegativePixels}}) {
    SCOPED_TRACE(c.id);
    const bool first = config_->GetMisc().*c.flag;
    Command(c.id);
    EXPECT_NE(config_->GetMisc().*c.flag, first);
    // The mark must follow the flag after each press, so both are compared with the state read at
    // the start.
    EXPECT_EQ((GetMenuState(Menu(), c.id, MF_BYCOMMAND) & MF_CHECKED) != 0, !first);
    Command(c.id);
    EXPECT_EQ(config_->GetMisc().*c.flag, first);
    EXPECT_EQ((GetMenuState(Menu(), c.id, MF_BYCOMMAND) & MF_CHECKED) != 0, first);
  }
  const MiscStruct before = config_->GetMisc();
  // This command has no flag to toggle: the settings stay equal byte for byte, the item gets no
  // mark and frame -2 holds no data.
  Command(morvane::CM_FACTORYBASELINEOFF);
  const MiscStruct after = config_->GetMisc();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(GetMenuState(Menu(), morvane::CM_FACTORYBASELINEOFF, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_FALSE(client_->GetFrameBuffer()->ValidFrame(-2));
}

// The controller error of the M2 control bar.
class Toolbar : public testing_kit::FakeM2Toolbar {
 public:
  bool GetDeviceError() override { return device_error; }
  // Written directly by the tests, so a controller error can be switched on without a device.
  bool device_error = false;
};

class EnablerTest : public ClientTest {
 protected:
  // Sets up a state in which Start is enabled: a toolbar, a frame grabber model other than 0 and
  // some frames. Each test then takes away one condition at a time.
  EnablerTest() {
    // The configuration keeps the address of a member of this class, which is why the destructor
    // withdraws it.
    config_->SetM2Toolbar(&toolbar_);
    MiscStruct misc = config_->GetMisc();
    misc.FrameGrabberModel = 401;
    config_->SetMisc(misc);
    config_->SetMaxNumberFrames(3);
    Pump();
  }
  // toolbar_ is destroyed before the base fixture takes down its own objects, so the pointer must
  // be cleared here first.
  ~EnablerTest() override { config_->SetM2Toolbar(nullptr); }

  // What the client answers for `id`; the enabler must be answered once.
  TCommandEnabler Ask(UINT id) {
    TCommandEnabler ce(id);
    // Find looks up the handler for this command and notes it in `info`, which Dispatch then calls
    // with the enabler's address as the message parameter.
    TEventHandler::TEventInfo info(WM_COMMAND_ENABLE, id);
    EXPECT_TRUE(client_->Find(info)) << id;
    client_->Dispatch(info, 0, reinterpret_cast<LPARAM>(&ce));
    // A disabled answer and no answer at all could look alike, so the handled mark is checked
    // separately.
    EXPECT_TRUE(ce.GetHandled()) << id;
    return ce;
  }

  // SetM2 replaces the whole record, so the current one is read first and only the wanted members
  // are changed.
  void SetM2(const std::function<void(M2Struct&)>& change) {
    M2Struct m2 = config_->GetM2();
    change(m2);
    config_->SetM2(m2);
  }

  void VideoSync(bool present) {
    TEventHandler::TEventInfo info(morvane::kVideoSync);
    // The message goes straight to the capture object, with 1 for a signal and 0 for none, in
    // place of a real camera.
    ASSERT_TRUE(client_->GetCapture()->Find(info));
    client_->GetCapture()->Dispatch(info, morvane::kVideoSync, present ? 1 : 0);
  }

  Toolbar toolbar_;
};

TEST_F(EnablerTest, StartIsDisabledInEachListedCondition) {
  struct Case {
    const char* what;
    std::function<void()> make;
    // Only the missing video sync and the controller error leave this true: they stop a capture
    // run but not the motors' initialisation.
    bool initialise_motors;  // what CM_INITMOTORS answers in that state
  };
  const std::vector<Case> cases = {
      {"a manual M2 run",
       [this] {
         // Mode 0 together with a running state is the manual run; with mode 1 the same state
         // keeps Start enabled, as the end of the test shows.
         SetM2([](M2Struct& m2) { m2.M2Mode = 0; });
         config_->SetRunning(true);
       },
       false},
      {"no frame grabber",
       [this] {
         MiscStruct misc = config_->GetMisc();
         misc.FrameGrabberModel = 0;
         config_->SetMisc(misc);
       },
       false},
      {"real-time M2", [this] { SetM2([](M2Struct& m2) { m2.RealTime = true; }); }, false},
      {"live-video M2", [this] { SetM2([](M2Struct& m2) { m2.LiveVideo = true; }); }, false},
      {"no video sync", [this] { VideoSync(false); }, true},
      {"a controller error", [this] { toolbar_.device_error = true; }, true},
      {"a table move", [this] { toolbar_.wait_move = true; }, false},
      {"motors initialising", [this] { config_->SetInitMotor(true); }, false},
  };
  // Both commands start out enabled, so a later refusal comes from the case and not from the
  // set-up.
  EXPECT_TRUE(Ask(morvane::CM_RUNSTOP).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_INITMOTORS).IsEnabled());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saved before the case changes anything and put back afterwards, so the conditions do not add
    // up from one case to the next.
    const M2Struct m2 = config_->GetM2();
    const MiscStruct misc = config_->GetMisc();
    c.make();
    EXPECT_FALSE(Ask(morvane::CM_RUNSTOP).IsEnabled());
    EXPECT_EQ(Ask(morvane::CM_INITMOTORS).IsEnabled(), c.initialise_motors);
    config_->SetM2(m2);
    config_->SetMisc(misc);
    config_->SetRunning(false);
    config_->SetInitMotor(false);
    // Assigning a fresh value resets the flags but keeps the object's address, so the pointer held
    // by the configuration stays good.
    toolbar_ = Toolbar{};
    VideoSync(true);
    Pump();
    // Shows that the undoing worked; otherwise the next case could pass because of the previous
    // condition.
    EXPECT_TRUE(Ask(morvane::CM_RUNSTOP).IsEnabled());
  }
  // An automatic run keeps Start (it is the Stop then); the motors wait.
  SetM2([](M2Struct& m2) { m2.M2Mode = 1; });
  config_->SetRunning(true);
  EXPECT_TRUE(Ask(morvane::CM_RUNSTOP).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_INITMOTORS).IsEnabled());
  config_->SetRunning(false);
}

TEST_F(EnablerTest, TheLockDisablesLoadRestoreAndTheSettingsButNotThePassword) {
  for (UINT id : {morvane::CM_FILEOPEN, morvane::CM_FILERESTORECONFIG, morvane::CM_OPTIONSAPERTURE,
                  morvane::CM_OPTIONSCAMERA, morvane::CM_OPTIONSM2, morvane::CM_OPTIONSSPARE_LAST})
    EXPECT_TRUE(Ask(id).IsEnabled()) << id;
  // The same six commands were enabled just before, so the lock is the only thing that can turn
  // them off here.
  MiscStruct misc = config_->GetMisc();
  misc.ConfigLockOut = 1;
  config_->SetMisc(misc);
  for (UINT id : {morvane::CM_FILEOPEN, morvane::CM_FILERESTORECONFIG, morvane::CM_OPTIONSAPERTURE,
                  morvane::CM_OPTIONSCAMERA, morvane::CM_OPTIONSM2, morvane::CM_OPTIONSSPARE_LAST})
    EXPECT_FALSE(Ask(id).IsEnabled()) << id;
  // Logging and the factory flags are not covered by the lock.
  EXPECT_TRUE(Ask(morvane::CM_FILELOGGING).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_FACTORYINTGAIN).IsEnabled());
}

TEST_F(EnablerTest, FrameCommandsNeedTheirFrame) {
  TFrameBuffer* store = client_->GetFrameBuffer();
  config_->SetCurrentFrame(2);
  EXPECT_TRUE(Ask(morvane::CM_FILESAVEAS).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_FILESAVEFROG).IsEnabled());
  // The current frame's capture size is the configuration's: a reference may
  // be taken; with another size, or from source 2, it may not.
  ZEVHeader header = *store->GetInfo(2);
  // The expected size depends on the zoom index, so it is asked for with the frame's own index.
  header.Capture.CaptureSize = config_->GetCaptureSize(header.Capture.ZoomIndex);
  store->SetFrameHeader(2, header);
  EXPECT_TRUE(Ask(morvane::CM_FILESETREFERENCE).IsEnabled());
  CaptureStruct capture = config_->GetCapture();
  capture.ReferenceSource = 2;
  config_->SetCapture(capture);
  EXPECT_FALSE(Ask(morvane::CM_FILESETREFERENCE).IsEnabled());
  // The source goes back to 0 so that the next refusal is due to the size alone.
  capture.ReferenceSource = 0;
  config_->SetCapture(capture);
  // Two pixels narrower than the configuration's size is already enough for a refusal.
  header.Capture.CaptureSize.x -= 2;
  store->SetFrameHeader(2, header);
  EXPECT_FALSE(Ask(morvane::CM_FILESETREFERENCE).IsEnabled());

  // The live frame before anything was captured holds nothing.
  config_->SetCurrentFrame(0);
  // Confirms that frame 0 really became the current one, since the refusals below are about its
  // being empty.
  ASSERT_EQ(config_->GetCurrentFrame(), 0);
  ASSERT_FALSE(store->ValidFrame(0));
  for (UINT id : {morvane::CM_FILESAVEAS, morvane::CM_FILESAVEFROG, morvane::CM_FILESETREFERENCE})
    EXPECT_FALSE(Ask(id).IsEnabled()) << id;
  // The image export does not depend on the current frame holding data.
  EXPECT_TRUE(Ask(morvane::CM_FILEEXPORTIMAGE).IsEnabled());
  // Printing also needs an M2 fit.
  EXPECT_FALSE(Ask(morvane::CM_FILEPRINT).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_FILEPRINTDLG).IsEnabled());
}

// A run and a table move block different commands: the run turns off files, gain and logging but
// leaves save-on-exit and the printer set-up, while the move turns off those two and leaves
// logging.
TEST_F(EnablerTest, RunsAndMovesDisableWhatTheyMust) {
  config_->SetRunning(true);
  for (UINT id : {morvane::CM_FILEOPEN, morvane::CM_FILESAVEAS, morvane::CM_FILEEXPORTIMAGE,
                  morvane::CM_FILERESTORECONFIG, morvane::CM_FILESETREFERENCE, morvane::CM_FILELOGGING,
                  morvane::CM_FILEGENERATEGAIN, morvane::CM_FILELOADGAIN, morvane::CM_FILESAVEGAINAS})
    EXPECT_FALSE(Ask(id).IsEnabled()) << id;
  EXPECT_TRUE(Ask(morvane::CM_FILESAVECONFIGONEXIT).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_FILEPRINTERSETUP).IsEnabled());
  config_->SetRunning(false);
  toolbar_.wait_move = true;
  EXPECT_FALSE(Ask(morvane::CM_FILESAVECONFIGONEXIT).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_FILEPRINTERSETUP).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_FILELOGGING).IsEnabled());
  toolbar_.wait_move = false;

  MiscStruct misc = config_->GetMisc();
  misc.SaveConfigOnExit = true;
  config_->SetMisc(misc);
  // The enabler also carries the check mark, which follows the stored setting without the command
  // having been used.
  EXPECT_EQ(Ask(morvane::CM_FILESAVECONFIGONEXIT).GetCheck(), TCommandEnabler::Checked);

  CaptureStruct capture = config_->GetCapture();
  capture.CaptureMethod = morvane::capture_method::kLiveVideo;
  config_->SetCapture(capture);
  // Live video greys both view toggles but still allows the gain to be saved; offline it is the
  // other way round.
  EXPECT_FALSE(Ask(morvane::CM_BEAMVIEW2D).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_BEAMVIEW3D).IsEnabled());
  EXPECT_TRUE(Ask(morvane::CM_FILESAVEGAINAS).IsEnabled());
  capture.CaptureMethod = morvane::capture_method::kOffline;
  config_->SetCapture(capture);
  EXPECT_TRUE(Ask(morvane::CM_BEAMVIEW2D).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_FILEGENERATEGAIN).IsEnabled());
  EXPECT_FALSE(Ask(morvane::CM_FILESAVEGAINAS).IsEnabled());
  Pump();
}

// The main frame's whole road, as the menu and the bar ask it: What's
// This? stays on though no window carries it out; the 2-D / 3-D toggles take
// the client's answer, grey in live video.
TEST_F(EnablerTest, TheFrameKeepsWhatsThisOnAndLeavesTheViewTogglesToTheClient) {
  TFrameWindow& frame = *app_->GetMainWindow();
  const auto enabled = [&frame](UINT id) {
    // Asks the frame window itself, where Ask goes to the client directly, so the answer includes
    // what the frame decides or passes on.
    TCommandEnabler ce(id);
    frame.EvCommandEnable(ce);
    return ce.IsEnabled();
  };
  CaptureStruct capture = config_->GetCapture();
  capture.CaptureMethod = morvane::capture_method::kLiveVideo;
  config_->SetCapture(capture);
  EXPECT_TRUE(enabled(morvane::CM_CONTEXTHELP));
  EXPECT_FALSE(enabled(morvane::CM_BEAMVIEW2D));
  EXPECT_FALSE(enabled(morvane::CM_BEAMVIEW3D));
  // Changing only the capture method turns both toggles on again, while What's This? is enabled in
  // either state.
  capture.CaptureMethod = morvane::capture_method::kOffline;
  config_->SetCapture(capture);
  EXPECT_TRUE(enabled(morvane::CM_CONTEXTHELP));
  EXPECT_TRUE(enabled(morvane::CM_BEAMVIEW2D));
  EXPECT_TRUE(enabled(morvane::CM_BEAMVIEW3D));
  Pump();
}

}  // namespace
}  // namespace client_test
