// The templates of the M2 settings dialog and its advanced dialog.
#include <array>

#include "morvane/controls/dialog_styles.h"
#include "morvane/m2/dialogs/advanced.h"
#include "morvane/m2/dialogs/m2_dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

using namespace morvane::dialog_styles;

// ---- M2 Setup ----------------------------------------------------------------

#define ROW(label, id, style, x, y, w) \
  {-1, WC_STATIC, label, kLabel, 8 + (x), (y) + 2, 76, 9}, { id, WC_EDIT, "", style, 86 + (x), y, w, 13 }
// ROW makes two items, a label and its edit field. ROW("Serial Number", 17002, kText, 0, 24, 110)
// puts the label at (8, 26), two units lower than the field at (86, 24). Labels that are never
// looked up have the id -1; "Clip %" and "Multiplier" have ids of their own because M2Dialog greys
// them with their fields. The ids are plain numbers here and must be changed together with the
// constants in m2_dialog.cpp. The order of the items is also the order in which Tab visits them.
constexpr ui::DialogItem kSetupItems[] = {
    ROW("Laser Model", 17001, kText, 0, 8, 110),
    ROW("Serial Number", 17002, kText, 0, 24, 110),
    ROW("Comment Line", 17003, kText, 0, 40, 110),
    ROW("Wavelength, nm", 17004, kNumber, 0, 60, 60),
    ROW("Focal Length, mm", 17006, kNumber, 0, 76, 60),
    ROW("Laser Location, mm", 17008, kNumber, 0, 92, 60),
    ROW("Z Start, mm", 17010, kNumber, 0, 112, 60),
    ROW("Z Stop, mm", 17012, kNumber, 0, 128, 60),
    ROW("Z Step, mm", 17014, kNumber, 0, 144, 60),
    {-1, WC_STATIC, "M\xB2 Mode", kLabel, 212, 10, 76, 9},
    {17019, WC_COMBOBOX, "", kList, 290, 8, 112, 60},
    {-1, WC_STATIC, "Camera Resolution", kLabel, 212, 26, 76, 9},
    {12046, WC_COMBOBOX, "", kList, 290, 24, 112, 60},
    {-1, WC_STATIC, "Beam Color", kLabel, 212, 42, 76, 9},
    {16003, WC_COMBOBOX, "", kList, 290, 40, 112, 60},
    {-1, WC_STATIC, "Beam Width Method", kLabel, 212, 58, 76, 9},
    {15002, WC_COMBOBOX, "", kList, 290, 56, 112, 60},
    {15029, WC_STATIC, "Clip %", kLabel, 212, 78, 76, 9},
    {15003, WC_EDIT, "", kNumber, 290, 76, 54, 13},
    {15005, WC_EDIT, "", kNumber, 348, 76, 54, 13},
    {15030, WC_STATIC, "Multiplier", kLabel, 212, 94, 76, 9},
    {15007, WC_EDIT, "", kNumber, 290, 92, 54, 13},
    {17016, WC_BUTTON, "Statistics", kCheck, 212, 114, 70, 10},
    {-1, WC_STATIC, "Number of RUNs", kLabel, 300, 115, 66, 9},
    {17017, WC_EDIT, "", kNumber, 370, 112, 32, 13},
    {17020, WC_BUTTON, "After Lens Results", kCheck, 212, 130, 90, 10},
    {17021, WC_BUTTON, "K Display", kCheck, 212, 144, 90, 10},
    {17022, WC_BUTTON, "Fitted Divergence", kCheck, 312, 130, 90, 10},
    {17023, WC_BUTTON, "Auto Remove Outlier", kCheck, 312, 144, 90, 10},
    {17024, WC_BUTTON, "Disable Camera Imager Boundary Constraint", kCheck, 8, 166, 200, 10},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 176, 186, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 232, 186, 50, 14},
    {kHelpButton, WC_BUTTON, "Help", kPush, 288, 186, 50, 14},
    {17028, WC_BUTTON, "Advanced...", kPush, 344, 186, 58, 14},
};
#undef ROW
// The right column ends at 290 + 112 = 402, as does the Advanced button at 344 + 58, which leaves
// ten units to the edge. A wider control needs a larger width here as well.
constexpr ui::DialogTemplate kSetupDialog{"M\xB2 Setup", kDialogStyle, 0, 0, 412, 208, kSetupItems};

// ---- Advanced M2 Setup -------------------------------------------------------

constexpr ui::DialogItem kAdvancedItems[] = {
    {-1, WC_STATIC, "Z Fixture, mm", kLabel, 8, 10, 82, 9},
    {17102, WC_EDIT, "", kNumber, 92, 8, 50, 13},
    {-1, WC_STATIC, "Z Lens, mm", kLabel, 8, 26, 82, 9},
    {17104, WC_EDIT, "", kNumber, 92, 24, 50, 13},
    {-1, WC_STATIC, "Z Cam, mm", kLabel, 8, 42, 82, 9},
    {17106, WC_EDIT, "", kNumber, 92, 40, 50, 13},
    {-1, WC_STATIC, "Translation Steps/mm", kLabel, 8, 64, 82, 9},
    {17111, WC_EDIT, "", kNumber, 92, 62, 50, 13},
    {-1, WC_STATIC, "Translation Rate", kLabel, 8, 80, 82, 9},
    {17113, WC_EDIT, "", kNumber, 92, 78, 50, 13},
    {-1, WC_STATIC, "Filter Steps/Index", kLabel, 8, 96, 82, 9},
    {17115, WC_EDIT, "", kNumber, 92, 94, 50, 13},
    {-1, WC_STATIC, "Filter Home Offset", kLabel, 8, 112, 82, 9},
    {17117, WC_EDIT, "", kNumber, 92, 110, 50, 13},
    {-1, WC_STATIC, "Wheel A", SS_CENTER, 206, 8, 44, 9},
    {-1, WC_STATIC, "Wheel B", SS_CENTER, 266, 8, 44, 9},
#define WHEEL_ROW(k, label)                                              \
  {-1, WC_STATIC, label, kLabel, 166, 22 + 14 * (k), 38, 9},             \
      {17120 + (k), WC_EDIT, "", kNumber, 206, 20 + 14 * (k), 44, 13}, { \
    17140 + (k), WC_EDIT, "", kNumber, 266, 20 + 14 * (k), 44, 13        \
  }
    WHEEL_ROW(0, "Position 0"),
    WHEEL_ROW(1, "Position 1"),
    WHEEL_ROW(2, "Position 2"),
    WHEEL_ROW(3, "Position 3"),
    WHEEL_ROW(4, "Position 4"),
    WHEEL_ROW(5, "Position 5"),
    WHEEL_ROW(6, "Position 6"),
    WHEEL_ROW(7, "Position 7"),
#undef WHEEL_ROW
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 156, 142, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 212, 142, 50, 14},
    {kHelpButton, WC_BUTTON, "Help", kPush, 268, 142, 50, 14},
};
// Each WHEEL_ROW adds a label and two fields, with ids 17120 + k for wheel A and 17140 + k for
// wheel B. Row 7 therefore has 17127 and 17147, and its fields start at 20 + 14 * 7 = 118 and end
// at 131, just above the buttons at 142. An extra row would run into those buttons and needs a
// taller dialog.
constexpr ui::DialogTemplate kAdvancedDialog{"Advanced M\xB2 Setup", kDialogStyle, 0, 0, 330, 164, kAdvancedItems};

}  // namespace

// Has to run before either dialog is executed, since both are created from these templates by
// resource id. The test fixtures call it again for every test, so repeated registration has to
// keep working.
void RegisterM2Dialogs() {
  // The ids are declared as int, while a resource id is a 16-bit WORD; 17000 fits without loss.
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kM2SetupResource), kSetupDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kM2AdvancedResource), kAdvancedDialog);
}
