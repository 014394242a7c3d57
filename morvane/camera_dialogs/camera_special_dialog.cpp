/*
 * Edits one special camera record in place through the caller's pointer. SetupWindow copies the
 * record into Xfer and on to the controls; CloseWindow brings Xfer back, destroys the window and
 * then writes the record. The shutter labels are edited inside a combo box, so the handlers
 * between those two steps keep the typed text and put it back into the list at LabelIndex, the row
 * being edited.
 */
#include "morvane/camera_dialogs/camera_special_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/records/ranges.h"
#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kSyncPolarity = 12010;
constexpr int kTransferMode = 12011;
constexpr int kScanMode = 12012;
constexpr int kPLL = 12014, kPLLSpin = 12013;
constexpr int kHorizontalStart = 12038;
constexpr int kHorizontalSize = 12040;
constexpr int kVerticalStart = 12042;
constexpr int kVerticalSize = 12044;
constexpr int kShutter = 12053;
constexpr int kLabels = 12054;
constexpr int kERCPolarity = 12091;
// The index of the last of the eight shutter labels.
constexpr int kLastLabel = 7;

constexpr char kSpecialCaption[] = "Special Camera Settings";
constexpr char kSpecialOutOfMemory[] = "Out of memory.";

void List(TComboBoxData& list, std::initializer_list<const char*> entries, int selected) {
  list.Clear();
  for (const char* entry : entries) list.AddString(entry);
  list.Select(selected);
}

// Edit, validator and spin get the same range, so typing and stepping keep to the same limits. The
// dialog owns all of them as their parent.
TIntEdit* IntField(TWindow* dialog, int id, int spinId, const Range<int>& range) {
  auto* edit = new TIntEdit(dialog, id, spinId, 8);
  edit->SetValidator(new TIntValidator(range.MIN, range.MAX));
  new TIntSpin(dialog, spinId, 1, range.MIN, range.MAX, edit);
  return edit;
}

template <std::size_t N>
void Decimal(char (&text)[N], int value) {
  std::snprintf(text, N, "%d", value);
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(CameraSpecialDialog, TTDialog)
  EV_CBN_EDITUPDATE(kLabels, CBNEditupdate),
  EV_CBN_SELCHANGE(kLabels, CBNSelchange),
  EV_CBN_KILLFOCUS(kLabels, CBNKillfocus),
END_RESPONSE_TABLE;
// clang-format on

CameraSpecialDialog::CameraSpecialDialog(TWindow* parent, TConfig* config, CameraSpecialStruct* record,
                                         TResId resourceId, TModule* module)
    : TTDialog(parent, config, resourceId, module), Record(record) {
  const auto& r = CameraSpecialRange;
  try {
    // Transfer data passes through the children in the order they are made, so this order has to
    // agree with the layout of Xfer.
    for (const int id : {kSyncPolarity, kERCPolarity, kTransferMode, kScanMode}) new TComboBox(this, id);
    new TCheckBox(this, kShutter);
    // Sixteen matches a label's storage: 15 characters and the terminator.
    Labels = new TComboBox(this, kLabels, 16);
    IntField(this, kPLL, kPLLSpin, r.PLL[0]);
    IntField(this, kHorizontalStart, kHorizontalStart + 1, r.HorizontalStart);
    IntField(this, kHorizontalSize, kHorizontalSize + 1, r.HorizontalSize);
    IntField(this, kVerticalStart, kVerticalStart + 1, r.VerticalStart);
    IntField(this, kVerticalSize, kVerticalSize + 1, r.VerticalSize);
  } catch (const std::bad_alloc&) {
    // SetupWindow checks this flag and cancels the dialog.
    BuildFailed = true;
    ::MessageBox(nullptr, kSpecialOutOfMemory, kSpecialCaption, MB_OK | MB_ICONSTOP);
  }
}

CameraSpecialDialog::~CameraSpecialDialog() { Destroy(IDCANCEL); }

// Attaches Xfer for this call alone, so data moves only at set-up and on closing.
void CameraSpecialDialog::Transfer(TTransferDirection direction) {
  SetTransferBuffer(&Xfer);
  TransferData(direction);
  SetTransferBuffer(nullptr);
}

void CameraSpecialDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const CameraSpecialStruct& s = *Record;
  List(Xfer.SyncPolarity, {"Negative", "Positive"}, s.SyncPolarity ? 1 : 0);
  List(Xfer.ERCPolarity, {"Negative", "Positive"}, s.ERCPolarity ? 1 : 0);
  // "Frame" is index 1, the frame-transfer camera.
  List(Xfer.TransferMode, {"Line", "Frame", "Interline", "Tube"}, s.TransferMode);
  List(Xfer.ScanMode, {"Interlaced", "Non-Interlaced"}, s.ScanMode);
  Xfer.Shutter = s.Shutter ? BF_CHECKED : BF_UNCHECKED;
  // A stored label may fill its array without a terminator, so at most 15 characters of it are
  // read.
  Xfer.ShutterLabels.Clear();
  for (const auto& label : s.ShutterLabels)
    Xfer.ShutterLabels.AddString(std::string(label, strnlen(label, 15)).c_str());
  // Editing starts at the first label with nothing pending; LabelIndex must agree with the row
  // selected here.
  Xfer.ShutterLabels.Select(0);
  LabelIndex = 0;
  Edited = false;
  Decimal(Xfer.PLL, s.PLL[0]);
  Decimal(Xfer.HorizontalStart, s.HorizontalStart);
  Decimal(Xfer.HorizontalSize, s.HorizontalSize);
  Decimal(Xfer.VerticalStart, s.VerticalStart);
  Decimal(Xfer.VerticalSize, s.VerticalSize);
  Transfer(tdSetData);
}

// Typing changes the box's text but not its list, so the text is kept here until StoreEditedLabel
// puts it into its row.
void CameraSpecialDialog::CBNEditupdate() {
  std::snprintf(LabelText, sizeof LabelText, "%s", Labels->GetWindowText().c_str());
  Edited = true;
}

// Replaces row LabelIndex by deleting it and inserting the typed text there: with row 2 edited,
// the old text goes, the new one takes index 2 and the later rows return to their places. Row 7 is
// appended, since after the deletion it lies past the end.
void CameraSpecialDialog::StoreEditedLabel() {
  if (!Edited) return;
  Labels->DeleteString(LabelIndex);
  if (LabelIndex >= kLastLabel)
    Labels->AddString(LabelText);
  else
    Labels->InsertString(LabelText, LabelIndex);
}

void CameraSpecialDialog::CBNSelchange() {
  // Read before the edit is stored, as deleting a row can lose the selection.
  const int index = Labels->GetSelIndex();
  StoreEditedLabel();
  // Moves on only after the store, which still needs the index of the row that was edited. With
  // nothing selected the old row stays.
  if (index >= 0) LabelIndex = index;
  Labels->ShowList(true);
  // The rows may have been replaced, so the selection and the text are set again from the list.
  Labels->SetSelIndex(LabelIndex);
  Labels->SetWindowText(Labels->GetString(LabelIndex).c_str());
  Edited = false;
}

// Stores a pending edit when the box is left without another row being chosen; unlike CBNSelchange
// it does not touch what is shown.
void CameraSpecialDialog::CBNKillfocus() {
  const int index = Labels->GetSelIndex();
  StoreEditedLabel();
  if (index >= 0) LabelIndex = index;
  Edited = false;
}

void CameraSpecialDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  // The controls have to be read before Destroy; Xfer belongs to the dialog object and outlives
  // the window, so the record can be written afterwards.
  Transfer(tdGetData);
  Destroy(retVal);
  CameraSpecialStruct& s = *Record;
  // Index 1 is "Positive"; no selection gives -1 and counts as negative.
  s.SyncPolarity = Xfer.SyncPolarity.GetSelIndex() > 0;
  s.ERCPolarity = Xfer.ERCPolarity.GetSelIndex() > 0;
  // Here no selection keeps the stored value.
  if (Xfer.TransferMode.GetSelIndex() >= 0) s.TransferMode = Xfer.TransferMode.GetSelIndex();
  if (Xfer.ScanMode.GetSelIndex() >= 0) s.ScanMode = Xfer.ScanMode.GetSelIndex();
  s.Shutter = Xfer.Shutter != BF_UNCHECKED;
  const auto& labels = Xfer.ShutterLabels.GetStrings();
  for (std::size_t i = 0; i < 8; ++i) {
    // The zeroed array clears what a longer old label left behind, and a label absent from the
    // list is stored empty.
    char label[16] = {};
    if (i < labels.size()) std::snprintf(label, sizeof label, "%s", labels[i].c_str());
    std::memcpy(s.ShutterLabels[i], label, sizeof label);
  }
  // Only the first PLL value is shown, so the others are left untouched.
  s.PLL[0] = std::atoi(Xfer.PLL);
  s.HorizontalStart = std::atoi(Xfer.HorizontalStart);
  s.HorizontalSize = std::atoi(Xfer.HorizontalSize);
  s.VerticalStart = std::atoi(Xfer.VerticalStart);
  s.VerticalSize = std::atoi(Xfer.VerticalSize);
}
