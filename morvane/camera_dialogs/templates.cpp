// The templates of the camera, special camera settings and capture dialogs.
// The spins are made by their fields and sit beside them.
#include "morvane/camera_dialogs/camera_dialog.h"
#include "morvane/camera_dialogs/camera_special_dialog.h"
#include "morvane/camera_dialogs/capture_dialog.h"
#include "morvane/controls/dialog_styles.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

using namespace morvane::dialog_styles;

// ---- Camera ------------------------------------------------------------------

constexpr ui::DialogItem kCameraItems[] = {
    {-1, WC_STATIC, "Camera", kLabel, 8, 10, 64, 9},
    {12001, WC_COMBOBOX, "", kEditableList, 76, 8, 150, 80},
    {-1, WC_STATIC, "Resolution", kLabel, 8, 28, 64, 9},
    {12046, WC_COMBOBOX, "", kList, 76, 26, 36, 40},
    {12083, WC_STATIC, "Max ###X### Frame Size", kLabel, 118, 28, 110, 9},
    {-1, WC_STATIC, "Buffer Size, Kb", kLabel, 8, 46, 64, 9},
    {12080, WC_EDIT, "", kNumber, 76, 44, 60, 13},
    {-1, WC_STATIC, "Frames", kLabel, 8, 64, 64, 9},
    {21405, WC_EDIT, "", kNumber, 76, 62, 60, 13},
    {12015, WC_STATIC, "Sync Source", kLabel, 8, 82, 64, 9},
    {12002, WC_COMBOBOX, "", kList, 76, 80, 60, 40},
    {12052, WC_STATIC, "Pixel Bits", kLabel, 8, 100, 64, 9},
    {12047, WC_EDIT, "", kNumber, 76, 98, 36, 13},
    {-1, WC_STATIC, "Pixel Scale", kLabel, 8, 118, 64, 9},
    {12085, WC_STATIC, "H", kLabel, 76, 118, 8, 9},
    {12003, WC_EDIT, "", kNumber, 86, 116, 56, 13},
    {-1, WC_STATIC, "V", kLabel, 158, 118, 8, 9},
    {12005, WC_EDIT, "", kNumber, 168, 116, 56, 13},
    {-1, WC_STATIC, "Pixel Units", kLabel, 8, 136, 64, 9},
    {12007, WC_COMBOBOX, "", kList, 76, 134, 50, 80},
    {-1, WC_STATIC, "Gamma", kLabel, 8, 154, 64, 9},
    {12008, WC_EDIT, "", kNumber, 76, 152, 56, 13},
    {12048, WC_BUTTON, "CAM Path...", kPush, 242, 8, 50, 14},
    {12055, WC_BUTTON, "Save CAM...", kPush, 242, 26, 50, 14},
    {12082, WC_BUTTON, "Advanced...", kPush, 242, 44, 50, 14},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 242, 136, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 242, 154, 50, 14},
};
// Captions with id -1 share it, so only the other items can be looked up or greyed one by one. The
// size text in 12083 is a sample that the dialog replaces, for instance with "Max 1000 X 1000
// Frame Size". A combo box's height counts its dropped list, which is why 12001 can be 80 high
// with the next row 18 units below.
constexpr ui::DialogTemplate kCameraDialog{"Camera", kDialogStyle, 0, 0, 300, 180, kCameraItems};

// ---- Special Camera Settings -------------------------------------------------

#define LIST_ROW(label, id, y) \
  {-1, WC_STATIC, label, kLabel, 8, (y) + 2, 60, 9}, { id, WC_COMBOBOX, "", kList, 70, y, 70, 60 }
// A row is two items, so one macro call fills two places of the array. The caption sits 2 units
// lower than its control, to line up with the text inside: FIELD_ROW("Vertical Size", 12044, 80)
// puts the caption at 152, 82 and the edit at 218, 80.
#define FIELD_ROW(label, id, y) \
  {-1, WC_STATIC, label, kLabel, 152, (y) + 2, 64, 9}, { id, WC_EDIT, "", kNumber, 218, y, 46, 13 }
// The controls stand in the order of CameraSpecialDialogXfer: the lists, the shutter switch with
// its labels, then the number fields.
constexpr ui::DialogItem kSpecialItems[] = {
    LIST_ROW("Sync Polarity", 12010, 8),
    LIST_ROW("ERC Polarity", 12091, 26),
    LIST_ROW("Transfer Mode", 12011, 44),
    LIST_ROW("Scan Mode", 12012, 62),
    {12053, WC_BUTTON, "Shutter", kCheck, 8, 82, 58, 10},
    {12054, WC_COMBOBOX, "", kEditableList, 70, 80, 70, 80},
    FIELD_ROW("Phase Lock Loop", 12014, 8),
    FIELD_ROW("Horizontal Start", 12038, 26),
    FIELD_ROW("Horizontal Size", 12040, 44),
    FIELD_ROW("Vertical Start", 12042, 62),
    FIELD_ROW("Vertical Size", 12044, 80),
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 296, 8, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 296, 26, 50, 14},
    {kHelpButton, WC_BUTTON, "Help", kPush, 296, 44, 50, 14},
};
#undef LIST_ROW
#undef FIELD_ROW
// The lowest row ends at 93 of the 105 units. The shutter list starts at 80 and is 80 high, but
// only its closed field has to fit, as the dropped part may reach past the dialog.
constexpr ui::DialogTemplate kSpecialDialog{"Special Camera Settings", kDialogStyle, 0, 0, 355, 105, kSpecialItems};

// ---- Capture -----------------------------------------------------------------

constexpr ui::DialogItem kCaptureItems[] = {
    {-1, WC_BUTTON, "Camera", kGroup, 6, 4, 250, 34},
    {-1, WC_STATIC, "Video Gain", kLabel, 14, 20, 44, 9},
    {13097, WC_EDIT, "", kNumber, 60, 18, 40, 13},
    {13035, WC_STATIC, "Shutter", kLabel, 130, 20, 30, 9},
    {13020, WC_COMBOBOX, "", kList, 162, 18, 86, 80},
    {-1, WC_BUTTON, "Trigger", kGroup, 6, 42, 250, 70},
    {13075, WC_STATIC, "Type", kLabel, 14, 58, 44, 9},
    {13007, WC_COMBOBOX, "", kList, 60, 56, 68, 60},
    {13018, WC_STATIC, "Polarity", kLabel, 140, 58, 36, 9},
    {13011, WC_COMBOBOX, "", kList, 178, 56, 70, 40},
    {13047, WC_STATIC, "Trigger Out", kLabel, 14, 76, 44, 9},
    {13012, WC_COMBOBOX, "", kList, 60, 74, 68, 40},
    {13023, WC_STATIC, "Interval", kLabel, 140, 76, 36, 9},
    {13008, WC_EDIT, "", kNumber, 178, 74, 50, 13},
    {13034, WC_BUTTON, "Trigger Out Delay", kCheck, 14, 94, 90, 10},
    {-1, WC_BUTTON, "Processing", kGroup, 6, 116, 250, 58},
    {13013, WC_BUTTON, "Frame Average", kCheck, 14, 132, 70, 10},
    {13046, WC_STATIC, "Number of Frames", kLabel, 110, 133, 66, 9},
    {13014, WC_EDIT, "", kNumber, 178, 130, 40, 13},
    {13015, WC_BUTTON, "Results Average", kCheck, 14, 152, 70, 10},
    {13045, WC_STATIC, "Number of Frames", kLabel, 110, 153, 66, 9},
    {13016, WC_EDIT, "", kNumber, 178, 150, 40, 13},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 264, 8, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 264, 26, 50, 14},
};
// Polarity stands before Trigger Out here, while CaptureDialog makes them the other way round; the
// transfer follows the constructor, so the item order may differ. The space right of the number
// fields is for the spins: the gain field ends at 100 and the Shutter caption starts at 130.
constexpr ui::DialogTemplate kCaptureDialog{"Capture", kDialogStyle, 0, 0, 320, 184, kCaptureItems};

}  // namespace

// Has to run before one of these dialogs is executed, since they name their template only by
// number. The special settings are registered along with the other two because the camera dialog
// opens them itself, without the dialog maker. The test fixtures call this once per test, so
// repeated registration has to keep working.
void RegisterCameraDialogs() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kCameraResource), kCameraDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kCameraSpecialResource), kSpecialDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kCaptureResource), kCaptureDialog);
}
