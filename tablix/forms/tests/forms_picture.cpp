// Tablix's forms on a display, on a bench of their own, photographed:
//
//   tablix_forms_picture --out DIR
//
// starts the simulated bench, makes the forms as the program does (settings
// file DIR/zevm2.cfg, the table calibrated at 550 mm), and writes
// DIR/main.png (after the start: both sliders initialised), DIR/home.png (the
// splash), DIR/setup.png (the settings form), then presses Page Down on the
// table's slider and writes DIR/main-moved.png and DIR/table.txt (the
// bench's table steps before and after, and the slider's millimetres), then
// DIR/ready.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/win/send.h"
#include "sim/bench.h"
#include "sim/motor_controller.h"
#include "tablix/forms/main_form.h"
#include "tablix/forms/setup_form.h"
#include "tablix/trackbars/pump.h"
#include "testing/picture_program.h"

namespace {

// Pumps while the table moves or its edit waits for the end of a move, at most a minute.
void AwaitTable(sim::MotorController& motor, tablix::TMainForm& form) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((motor.Moving(sim::MotorAxis::kX) || motor.Moving(sim::MotorAxis::kY) || !form.ZLocationValue->Enabled()) &&
         std::chrono::steady_clock::now() < give_up)
    tablix::PumpOnce();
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
    tablix::TRegUtil registry(nullptr);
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
    main_form->DestroyHandle();
    present_test::Drain();
  }
  const int status = pictures.Finish();
  bench.reset();
  return status;
}
