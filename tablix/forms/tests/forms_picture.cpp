// Tablix's forms on a display, on a bench of their own, photographed:
//
//   tablix_forms_picture --out DIR
//
// starts the simulated bench, makes the forms as the program does (settings
// file DIR/zevm2.cfg, the table calibrated at 550 mm), and writes
// DIR/main.png (after the start: both sliders initialised), DIR/home.png (the
// splash), DIR/setup.png (the settings form), clicks into the settings
// form's Steps / mm and Z Fixture fields and types "77" into each (xdotool),
// writing DIR/setup-clicked.txt (a line each: the field's name, 1 when it
// has the focus, its text before and after), then presses Page Down on the
// table's slider and writes DIR/main-moved.png and DIR/table.txt (the
// bench's table steps before and after, and the slider's millimetres), then
// types Right on the wheels' slider through the display as a user does
// (xdotool): three presses 0.3 s apart, then the key held for one and a half seconds.
// DIR/wheels.txt gets a line before and one after each, once the wheels
// stand: the slider's position, the bench's slots of wheel A and B (-1
// between slots), the slider's pair, the slot boxes, the density shown and
// the slider's density; then DIR/main-wheels.png. From there, the clearest
// density, the user types 2.45 into the density edit (a pair gives it:
// 0.15 + 2.30), and wheels.txt gets a fourth line. Then a settings file
// with 100 steps per mm and the same calibration point is loaded and the
// user opens the settings and clicks OK: DIR/steps.txt gets the table's
// steps before and after, the slider's position, Min and Max, and the edit's
// value, minimum and maximum; DIR/main-steps.png; then DIR/ready.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/win/send.h"
#include "sim/bench.h"
#include "sim/motor_controller.h"
#include "tablix/forms/main_form.h"
#include "tablix/forms/setup_form.h"
#include "tablix/trackbars/pump.h"
#include "testing/child_process.h"
#include "testing/picture_program.h"

namespace {

// Pumps while the table moves or its edit waits for the end of a move, at most a minute.
void AwaitTable(sim::MotorController& motor, tablix::TMainForm& form) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((motor.Moving(sim::MotorAxis::kX) || motor.Moving(sim::MotorAxis::kY) || !form.ZLocationValue->Enabled()) &&
         std::chrono::steady_clock::now() < give_up)
    tablix::PumpOnce();
}

// Pumps until the wheels have stood, with their edit enabled again, for a second;
// at most a minute.
void AwaitWheels(sim::MotorController& motor, tablix::TMainForm& form) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < give_up) {
    if (motor.Moving(sim::MotorAxis::kY) || !form.NDFilterValue->Enabled())
      quiet_since = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - quiet_since > std::chrono::milliseconds(1000)) return;
    tablix::PumpOnce();
  }
}

// xdotool's keys on this display, the program's messages pumped meanwhile.
bool Keys(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {"/usr/bin/xdotool"};
  argv.insert(argv.end(), words.begin(), words.end());
  testing_kit::BackgroundChild keys(argv);
  while (!keys.Ended()) tablix::PumpOnce();
  return keys.Wait().exit_code == 0;
}

// One line of wheels.txt: where the slider and its boxes say the wheels are,
// and where the bench has them.
void Report(std::ofstream& file, sim::MotorController& motor, tablix::TMainForm& form) {
  tablix::TNDTrackBar& bar = *form.NDTrackBar;
  file << bar.Position() << ' ' << motor.WheelSlot(0).value_or(-1) << ' ' << motor.WheelSlot(1).value_or(-1) << ' '
       << bar.WheelA() << ' ' << bar.WheelB() << ' ' << form.NDWheelA->Value() << ' ' << form.NDWheelB->Value() << ' '
       << form.NDFilterValue->Value() << ' ' << bar.NDValue() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.ReadOut(argc, argv, "tablix_forms_picture")) return 2;
  const std::filesystem::path& out = pictures.Out();
  ::setenv("WIN_LAYER_PROGRAM_DIR", TABLIX_PROGRAM_DIR, 1);
  // The table's moves at ten times its rates: a real table's seconds bought nothing.
  sim::BenchSettings settings;
  settings.motor.speed_up = 10;
  std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/false});
  if (!bench) {
    std::fprintf(stderr, "tablix_forms_picture: the bench did not start\n");
    return 1;
  }
  pictures.StartPresenter();
  {
    const std::string settings = (out / "zevm2.cfg").string();
    std::ofstream(settings, std::ios::binary) << "[M\xB2]\r\nStepsMM=50\r\nZFix=27500\r\nZLens=0\r\nZCam=0\r\n";
    vcl::TApplication app;
    app.Title = "M2+ZEV";
    components::shared::TRegUtil registry(nullptr);
    registry.BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";
    registry.WriteString("Config", settings);

    auto* main_form = new tablix::TMainForm(&app);
    pictures.Check(main_form->Found(), "finding the controller");
    auto* home = new tablix::THomeForm(&app);
    auto* setup = new tablix::TSetupForm(&app);
    pictures.Check(setup->FindSettings(), "finding the settings");
    main_form->SetForms(home, setup);
    main_form->Show();
    AwaitTable(bench->motor(), *main_form);
    pictures.Photograph(main_form->Handle(), "main.png", "the main form's screenshot");

    home->Show();
    pictures.Photograph(home->Handle(), "home.png", "the splash's screenshot");
    home->Hide();

    setup->Show();
    pictures.Photograph(setup->Handle(), "setup.png", "the settings form's screenshot");
    // The user clicks into the disabled fields and types: nothing takes it.
    if (pictures.Sdl()) {
      std::ofstream clicked(out / "setup-clicked.txt");
      const std::pair<const char*, vcl::TWinControl*> fields[] = {{"SStepsMM", setup->SStepsMM},
                                                                  {"SZFix", setup->SZFix}};
      for (const auto& [name, field] : fields) {
        const std::string before = field->Text();
        RECT box{};
        GetWindowRect(field->Handle(), &box);
        pictures.Check(Keys({"mousemove", std::to_string(box.left + 10), std::to_string(box.top + 8), "click", "1"}),
                       "a click on a field");
        pictures.Check(Keys({"type", "--delay", "80", "77"}), "typing");
        present_test::Settle();
        clicked << name << ' ' << (field->Focused() ? 1 : 0) << ' ' << before << ' ' << field->Text() << '\n';
      }
    }
    RECT ok_button{};
    GetWindowRect(setup->OKButton->Handle(), &ok_button);
    setup->Hide();

    // The user pages the table's slider on.
    const std::int64_t before = bench->motor().TableSteps();
    main_form->ZTrackBar->SetFocus();
    SendMessage(main_form->ZTrackBar->Handle(), WM_KEYDOWN, VK_NEXT, 0);
    SendMessage(main_form->ZTrackBar->Handle(), WM_KEYUP, VK_NEXT, 0);
    AwaitTable(bench->motor(), *main_form);
    const std::int64_t after = bench->motor().TableSteps();
    std::ofstream(out / "table.txt") << before << ' ' << after << ' ' << main_form->ZLocationValue->Value() << '\n';
    pictures.Photograph(main_form->Handle(), "main-moved.png", "the moved main form's screenshot");

    // The user turns the wheels by the Right key on their slider: quick
    // presses, then the key held, the keyboard repeating it.
    if (pictures.Sdl()) {
      main_form->NDTrackBar->SetFocus();
      RECT form{};
      GetWindowRect(main_form->Handle(), &form);
      std::ofstream wheels(out / "wheels.txt");
      pictures.Check(Keys({"mousemove", std::to_string(form.right - 20), std::to_string(form.bottom - 12)}),
                     "the pointer on the form");
      Report(wheels, bench->motor(), *main_form);
      pictures.Check(Keys({"key", "--delay", "300", "Right", "Right", "Right"}), "three quick keys");
      AwaitWheels(bench->motor(), *main_form);
      Report(wheels, bench->motor(), *main_form);
      pictures.Check(Keys({"keydown", "Right", "sleep", "1.5", "keyup", "Right"}), "a held key");
      AwaitWheels(bench->motor(), *main_form);
      Report(wheels, bench->motor(), *main_form);
      pictures.Photograph(main_form->Handle(), "main-wheels.png", "the main form after the wheels' keys");

      // The user types a density over the edit's text.
      RECT edit{};
      GetWindowRect(main_form->NDFilterValue->Handle(), &edit);
      pictures.Check(
          Keys({"mousemove", std::to_string(edit.left + 10), std::to_string((edit.top + edit.bottom) / 2), "click", "1",
                "key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "type", "2.45"}),
          "a typed density");
      pictures.Check(Keys({"key", "Return"}), "the density's Return");
      AwaitWheels(bench->motor(), *main_form);
      Report(wheels, bench->motor(), *main_form);

      // New steps per mm from a file, the same calibration point: the user
      // opens the settings and clicks OK.
      const std::string fine = (out / "fine.cfg").string();
      std::ofstream(fine, std::ios::binary) << "[M\xB2]\r\nStepsMM=100\r\nZFix=55000\r\nZLens=0\r\nZCam=0\r\n";
      setup->LoadSettings(fine);
      const std::int64_t table = bench->motor().TableSteps();
      RECT button{};
      GetWindowRect(main_form->SettingsButton->Handle(), &button);
      pictures.Check(Keys({"mousemove", std::to_string((button.left + button.right) / 2),
                           std::to_string((button.top + button.bottom) / 2), "click", "1", "sleep", "1", "mousemove",
                           std::to_string((ok_button.left + ok_button.right) / 2),
                           std::to_string((ok_button.top + ok_button.bottom) / 2), "click", "1"}),
                     "Settings and OK");
      AwaitTable(bench->motor(), *main_form);
      const tablix::TZTrackBar& bar = *main_form->ZTrackBar;
      components::shared::TDSpinEdit& shown = *main_form->ZLocationValue;
      std::ofstream(out / "steps.txt") << table << ' ' << bench->motor().TableSteps() << ' ' << bar.Position() << ' '
                                       << bar.Min() << ' ' << bar.Max() << ' ' << shown.Value() << ' '
                                       << shown.MinValue() << ' ' << shown.MaxValue() << '\n';
      pictures.Photograph(main_form->Handle(), "main-steps.png", "the main form with the new steps per mm");
    }
    main_form->DestroyHandle();
    present_test::Drain();
  }
  const int status = pictures.Finish();
  bench.reset();
  return status;
}
