// The frame of a program that photographs windows into `--out DIR` for a
// display test: the presenter the environment names, checks that mark the run
// failed (each on stderr), the photograph of a window, the bound of a scripted
// run, and the end that writes DIR/ready (which presenter showed the pictures).
//
//   testing_kit::PictureProgram pictures;
//   int main(int argc, char** argv) {
//     if (!pictures.Begin(argc, argv, "tablix_msg_form_picture")) return 2;
//     ... pictures.Photograph(window, "form.png"); pictures.Check(ok, "the value");
//     return pictures.Finish();
//   }
//
// Header only: the picture programs link the presenter, the test library does not.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"

namespace testing_kit {

class PictureProgram {
 public:
  // Reads `--out DIR` and makes DIR (StartPhotographing); false, after the
  // usage line, without one.
  bool ReadOut(int argc, char** argv, const char* program) {
    program_ = program;
    out_ = present_test::StartPhotographing(argc, argv, program);
    return !out_.empty();
  }
  // Starts the presenter the environment names.
  void StartPresenter() { presenter_ = present::StartPresenter(present::KindFromEnvironment()); }
  // Both.
  bool Begin(int argc, char** argv, const char* program) {
    if (!ReadOut(argc, argv, program)) return false;
    StartPresenter();
    return true;
  }

  const char* Name() const { return program_; }
  const std::filesystem::path& Out() const { return out_; }
  present::Presenter& presenter() { return *presenter_; }
  // Whether the pictures go to a display (else the presenter is headless).
  bool Sdl() const { return presenter_->kind() == present::PresenterKind::kSdl; }
  bool Failed() const { return failed_; }

  void Check(bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "%s: %s failed\n", program_, what.c_str());
      failed_ = true;
    }
  }

  // Lets the display catch up (present_test::Settle).
  void Settle() { present_test::Settle(Sdl()); }

  // The window as it stands, settled, into DIR/`name`; `what` names it when it fails.
  bool Photograph(HWND window, const std::string& name, const std::string& what = "") {
    Settle();
    const bool ok = present::Screenshot(window, out_ / name);
    Check(ok, what.empty() ? name : what);
    return ok;
  }

  // A scripted run past `bound_ms` since `started` fails and jumps to its
  // last phase `end`.
  void Bound(int& phase, int end, DWORD started, DWORD bound_ms) {
    if (phase < end && GetTickCount() - started > bound_ms) {
      Check(false, "the run within its bound (phase " + std::to_string(phase) + ")");
      phase = end;
    }
  }

  // Writes DIR/ready (the presenter's kind, a line, then `more`) and stops
  // the presenter; the program's exit status.
  int Finish(const std::string& more = "") {
    std::ofstream(out_ / "ready") << (Sdl() ? "sdl" : "headless") << '\n' << more;
    presenter_.reset();
    return failed_ ? 1 : 0;
  }

 private:
  const char* program_ = "";
  std::filesystem::path out_;
  std::unique_ptr<present::Presenter> presenter_;
  bool failed_ = false;
};

}  // namespace testing_kit
