// The common dialogs, answered as a user would (their controls set, OK or
// Cancel pressed): Open and Save As, Print and Print Setup, choosing a folder.
#include "platform/ui/common_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ScriptedDialogs;

// Runs the common dialogs for files, folders and printing against scripted answers and checks what
// the caller gets back. Each call is modal and returns only when its dialog has ended, so a test
// queues its answers in dialogs_ and boxes_ first, makes the call, then looks at the return value,
// the filled structure, CommDlgExtendedError and what the script recorded. FileDialog supplies a
// temporary folder and the buffers that requests point into; PrintDialog supplies a printer list
// and one PRINTDLG whose handles carry over from call to call.
constexpr char kFilter[] = "Configuration\0*.cfg\0Gain\0*.gai\0All Files (*.*)\0*.*\0";

// A folder with a few files and a subfolder; the current folder is put back
// after each test (a chosen file's folder becomes the current one).
class FileDialog : public ::testing::Test {
 protected:
  FileDialog() {
    // The names mix upper and lower case and three extensions, so that sorting and filtering both
    // show in the lists.
    for (const char* name : {"a.cfg", "B.cfg", "c.gai", "notes.txt"}) std::ofstream(dir_ / name) << "x";
    std::filesystem::create_directory(dir_ / "cameras");
    GetCurrentDirectory(sizeof cwd_, cwd_);
  }
  // This body runs before the members are destroyed, so the process has already left the temporary
  // folder when dir_ goes.
  ~FileDialog() override { SetCurrentDirectory(cwd_); }

  // The structure returned points into the fixture's file_ and title_, so it must not outlive the
  // test, and a second Request overwrites the buffers of the first. The initial name must fit in
  // file_ with its terminator.
  OPENFILENAME Request(DWORD flags, const char* initial = "") {
    std::strcpy(file_, initial);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // Pairs of label and pattern, each ended by a null. The literal's own terminator after the
    // last written \0 gives the empty string that ends the list, and nFilterIndex counts the pairs
    // from 1.
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = sizeof file_;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = sizeof title_;
    ofn.lpstrInitialDir = dir_.path().c_str();
    ofn.Flags = flags;
    ofn.lpstrDefExt = "cfg";
    return ofn;
  }
  // Works only while the dialog is up, so it is called from inside an answer. LB_GETTEXT is given
  // no buffer length, so an entry must be shorter than 256 characters; a missing list box counts 0
  // and gives an empty vector.
  static std::vector<std::string> Items(HWND dialog, int id) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[256] = "";
      SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }

  testing_kit::TempDir dir_{"files"};
  char cwd_[4096] = "";
  char file_[512] = "";
  char title_[64] = "";
  ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(FileDialog, OpenListsTheFilterChosenAndReturnsTheWholePath) {
  std::vector<std::string> files, folders;
  // The lists are copied out here because their windows are gone once GetOpenFileName returns.
  dialogs_.Answer(IDOK, [&](HWND dialog) {
    files = Items(dialog, lst1);
    folders = Items(dialog, lst2);
    SetDlgItemText(dialog, edt1, "B.cfg");
  });
  OPENFILENAME ofn = Request(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(files, (std::vector<std::string>{"a.cfg", "B.cfg"}));  // without regard to case
  EXPECT_EQ(folders, (std::vector<std::string>{"../", "cameras/"}));
  const std::string path = (dir_ / "B.cfg").string();
  EXPECT_STREQ(file_, path.c_str());
  EXPECT_STREQ(title_, "B.cfg");
  // Both offsets count from the start of the path: "B.cfg" has 5 characters, so the name starts at
  // size - 5, and "cfg", without its dot, at size - 3.
  EXPECT_EQ(ofn.nFileOffset, path.size() - 5);
  EXPECT_EQ(ofn.nFileExtension, path.size() - 3);
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  char cwd[4096];
  GetCurrentDirectory(sizeof cwd, cwd);
  EXPECT_EQ(std::string(cwd), dir_.path().string());  // the file's folder became the current one
  const std::vector<ScriptedDialogs::Shown> shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name.id, FILEOPENORD);
  EXPECT_EQ(shown[0].caption, "Open");
  // With no initial name, the name field starts with the pattern of the chosen filter.
  EXPECT_EQ(shown[0].texts_in.at(edt1), "*.cfg");
  EXPECT_EQ(shown[0].texts_in.at(stc1), dir_.path().string());
}

TEST_F(FileDialog, CancellingReturnsFalseWithoutAnError) {
  dialogs_.Cancel();
  OPENFILENAME ofn = Request(0, "kept.cfg");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  // FALSE with error 0 is how a caller tells a cancelled dialog from a failed one.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(file_, "kept.cfg");
}

TEST_F(FileDialog, AMissingFileIsRefusedWithAMessageAndTheDialogStays) {
  // Three answers serve one call: the name is refused, the message box is closed with OK, and the
  // dialog, still up, takes the Cancel.
  boxes_.Answer(IDOK);
  dialogs_.AnswerFileName("missing.cfg");
  dialogs_.Cancel();
  OPENFILENAME ofn = Request(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "missing.cfg\nFile not found.\nCheck the file name and try again.");
  EXPECT_EQ(boxes_.shown()[0].caption, "Open");
  EXPECT_EQ(boxes_.shown()[0].flags, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(FileDialog, SaveAsksBeforeReplacingAndAddsTheDefaultExtension) {
  // The No belongs to the question about a.cfg and leads back to the dialog. "run 2" then has no
  // extension, gets "cfg" from lpstrDefExt, and as "run 2.cfg" does not exist there is no second
  // question.
  boxes_.Answer(IDNO);
  dialogs_.AnswerFileName("a.cfg");
  dialogs_.AnswerFileName("run 2");
  OPENFILENAME ofn = Request(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  ofn.lpstrTitle = "File | Save Status";
  ASSERT_TRUE(GetSaveFileName(&ofn));
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "a.cfg already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes_.shown()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_EQ(std::string(file_), (dir_ / "run 2.cfg").string());
  EXPECT_EQ(dialogs_.shown()[0].caption, "File | Save Status");
}

TEST_F(FileDialog, WildcardsFilterFolderNamesGoThereAndBadNamesAreRefused) {
  std::vector<std::string> filtered, inside;
  boxes_.Answer(IDOK);
  dialogs_.AnswerFileName("*.gai");  // filters, the dialog stays
  dialogs_.Answer(IDOK, [&](HWND dialog) {
    filtered = Items(dialog, lst1);
    SetDlgItemText(dialog, edt1, "cameras");  // goes into the folder
  });
  dialogs_.Answer(IDOK, [&](HWND dialog) {
    inside = Items(dialog, lst2);
    SetDlgItemText(dialog, edt1, "a|b.cfg");  // a character Windows forbids
  });
  // The bare name is resolved against the folder the dialog has moved to, so the result lies in
  // cameras.
  dialogs_.AnswerFileName("camera.cfg");
  OPENFILENAME ofn = Request(OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(filtered, (std::vector<std::string>{"c.gai"}));
  EXPECT_EQ(inside, (std::vector<std::string>{"../"}));
  // The one message is for the forbidden character; the wildcard and the folder name are taken
  // without any.
  EXPECT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(std::string(file_), (dir_ / "cameras" / "camera.cfg").string());
}

TEST_F(FileDialog, SeveralFilesComeAsTheFolderThenEachName) {
  dialogs_.AnswerFileName("\"a.cfg\" \"c.gai\"");
  OPENFILENAME ofn = Request(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER);
  ASSERT_TRUE(GetOpenFileName(&ofn));
  const std::string folder = dir_.path().string();
  EXPECT_STREQ(file_, folder.c_str());
  // The buffer holds the folder, a null, "a.cfg", a null, "c.gai" and two nulls. "a.cfg" takes 6
  // characters with its null, so the second name is at offset + 6 and the null that ends the list
  // at offset + 12.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
  EXPECT_STREQ(file_ + ofn.nFileOffset, "a.cfg");
  EXPECT_STREQ(file_ + ofn.nFileOffset + 6, "c.gai");
  EXPECT_EQ(file_[ofn.nFileOffset + 12], '\0');
}

TEST_F(FileDialog, ABufferTooSmallIsAnErrorThatSaysTheSizeNeeded) {
  dialogs_.AnswerFileName("a.cfg");
  OPENFILENAME ofn = Request(0);
  // The buffer is really larger; only the size told to the dialog is too small for the path.
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  WORD needed = 0;
  // The size comes back as a WORD in the first two bytes of the name buffer, counting the
  // terminator. It is copied out because a char array need not be aligned for a WORD.
  std::memcpy(&needed, file_, sizeof needed);
  EXPECT_EQ(needed, (dir_ / "a.cfg").string().size() + 1);
  // No answer is queued for this call, which should fail on the structure's size before any dialog
  // is needed. The new error replaces the one from the call before.
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

class PrintDialog : public ::testing::Test {
 protected:
  PrintDialog() {
    // Each printer is a name, a driver and a port, and the first in the list is the default.
    ui::SetPrinters({{"PDF", "pdf", "FILE:"}, {"Laser", "laserjet", "LPT1:"}});
    pd_.lStructSize = sizeof pd_;
  }
  ~PrintDialog() override {
    // The printer list outlives the fixture, so a lone PDF printer is set again for whatever test
    // comes next.
    ui::SetPrinters({{"PDF", "pdf", "FILE:"}});
    // PrintDlg allocates both handles and leaves them to the caller. They stay null in a test that
    // never calls it.
    if (pd_.hDevMode) GlobalFree(pd_.hDevMode);
    if (pd_.hDevNames) GlobalFree(pd_.hDevNames);
  }
  // Needs a successful PrintDlg first. The offsets in DEVNAMES count from the start of the block,
  // so the three strings are found from the locked pointer and joined as "name,driver,port", the
  // form the system profile uses too.
  std::string Device() {
    auto* names = static_cast<const char*>(GlobalLock(pd_.hDevNames));
    DEVNAMES header{};
    std::memcpy(&header, names, sizeof header);
    std::string device = std::string(names + header.wDeviceOffset) + "," + (names + header.wDriverOffset) + "," +
                         (names + header.wOutputOffset);
    GlobalUnlock(pd_.hDevNames);
    return device;
  }
  DEVMODE Mode() {
    // Copied while locked, so the caller holds no pointer into the block after the unlock.
    DEVMODE mode = *static_cast<const DEVMODE*>(GlobalLock(pd_.hDevMode));
    GlobalUnlock(pd_.hDevMode);
    return mode;
  }
  PRINTDLG pd_{};
  ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(PrintDialog, SetupChoosesPrinterOrientationAndPaper) {
  dialogs_.Answer(IDOK, [](HWND dialog) {
    // rad4 goes with a printer picked from cmb1, where index 1 is the second printer set up,
    // Laser.
    CheckRadioButton(dialog, rad3, rad4, rad4);
    SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 1, 0);
    CheckRadioButton(dialog, rad1, rad2, rad2);
    // The search starts at the top of the list with -1 and matches the beginning of an entry, so
    // the paper's full label is not needed.
    SendDlgItemMessage(dialog, cmb2, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("A4"));
  });
  pd_.Flags = PD_PRINTSETUP;
  ASSERT_TRUE(PrintDlg(&pd_));
  EXPECT_EQ(Device(), "Laser,laserjet,LPT1:");
  EXPECT_STREQ(reinterpret_cast<const char*>(Mode().dmDeviceName), "Laser");
  EXPECT_EQ(Mode().dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Mode().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dialogs_.shown()[0].name.id, PRNSETUPDLGORD);
  // The next set-up starts from what was chosen; cancelling keeps it.
  dialogs_.Cancel();
  // pd_ still holds the handles from the first call, and the second dialog reads its starting
  // values from them.
  EXPECT_FALSE(PrintDlg(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(dialogs_.shown()[1].checks_in.at(rad2), BST_CHECKED);
  EXPECT_EQ(dialogs_.shown()[1].texts_in.at(cmb1), "Laser on LPT1:");
  EXPECT_EQ(Mode().dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrintDialog, TheDefaultPrinterComesWithoutADialog) {
  // This flag needs both handles null on entry, which the zeroed pd_ gives.
  pd_.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd_));
  EXPECT_EQ(Device(), "PDF,pdf,FILE:");
  EXPECT_TRUE(dialogs_.shown().empty());
}

// Programs learn whether there is a default printer from the system
// profile; a fresh home has none written, yet the PDF printer is there.
TEST_F(PrintDialog, TheSystemProfileNamesTheDefaultPrinter) {
  const auto device = [] {
    char entry[128] = "";
    GetProfileString("windows", "device", "", entry, sizeof entry);
    return std::string(entry);
  };
  ui::SetPrinters({{"PDF", "pdf", "FILE:"}});
  // A null value deletes the entry, so what is read next cannot be something written earlier.
  WriteProfileString("windows", "device", nullptr);
  ASSERT_FALSE(ui::Printers().empty());
  EXPECT_EQ(device(), "PDF,pdf,FILE:");
  ui::SetPrinters({{"Laser", "laserjet", "LPT1:"}, {"PDF", "pdf", "FILE:"}});
  EXPECT_EQ(device(), "Laser,laserjet,LPT1:");
  ui::SetPrinters({});
  EXPECT_EQ(device(), "") << "no printer, no default";
}

TEST_F(PrintDialog, PrintChecksThePageRangeAndCopies) {
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [](HWND dialog) {
    CheckRadioButton(dialog, rad1, rad3, rad3);
    SetDlgItemInt(dialog, edt1, 2, FALSE);
    SetDlgItemInt(dialog, edt2, 9, FALSE);  // past the last page
  });
  // Sets only the last page and the copies: the page-range button and first page 2 must have
  // survived the refusal of 2 to 9.
  dialogs_.Answer(IDOK, [](HWND dialog) {
    SetDlgItemInt(dialog, edt2, 3, FALSE);
    SetDlgItemInt(dialog, edt3, 2, FALSE);
  });
  pd_.nMinPage = 1;
  pd_.nMaxPage = 4;
  pd_.nCopies = 1;
  ASSERT_TRUE(PrintDlg(&pd_));
  EXPECT_EQ(pd_.Flags & PD_PAGENUMS, PD_PAGENUMS);
  EXPECT_EQ(pd_.nFromPage, 2);
  EXPECT_EQ(pd_.nToPage, 3);
  EXPECT_EQ(pd_.nCopies, 2);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "The page range must lie between 1 and 4.");
  EXPECT_EQ(dialogs_.shown()[0].name.id, PRINTDLGORD);
}

TEST_F(FileDialog, ChoosingAFolderGivesItsPath) {
  char name[MAX_PATH] = "";
  BROWSEINFO info{};
  info.pszDisplayName = name;
  info.lpszTitle = "Choose the cameras folder";
  // A lambda without captures converts to the plain function pointer wanted here, so the folder
  // travels through lParam and arrives as data. TRUE says that the selection is a path string and
  // not an item list.
  info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM data) -> int {
    if (message == BFFM_INITIALIZED) SendMessage(dialog, BFFM_SETSELECTION, TRUE, data);
    return 0;
  };
  info.lParam = reinterpret_cast<LPARAM>(dir_.path().c_str());
  boxes_.Answer(IDOK);
  dialogs_.AnswerFileName("nowhere");  // refused: no such folder
  dialogs_.AnswerFileName("cameras");
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolder(&info);
  ASSERT_NE(chosen, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDList(chosen, path));
  EXPECT_EQ(std::string(path), (dir_ / "cameras").string());
  EXPECT_STREQ(name, "cameras");
  // The returned list belongs to the caller and is freed once the path has been read from it.
  CoTaskMemFree(chosen);
  EXPECT_EQ(dialogs_.shown()[0].texts_in.at(stc3), "Choose the cameras folder");
  EXPECT_EQ(dialogs_.shown()[0].texts_in.at(stc1), dir_.path().string());  // the callback's starting folder
  dialogs_.Cancel();
  EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
}

}  // namespace
