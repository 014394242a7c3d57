// A beam window for the benchmarks: it keeps the display settings and a
// grey colour table, shows the whole frame 1:1 and draws nothing. A
// benchmark that needs more of the window overrides what it needs.
#pragma once

#include "morvane/config/config_services.h"

namespace bench_kit {

class BenchBeam : public morvane::BeamServices {
 public:
  DisplayStruct GetDisplay() const override { return display; }
  void SetDisplay(const DisplayStruct& settings) override { display = settings; }
  int GetScaleBase() const override { return 0; }
  const RGBQUAD* GetColorTable() const override { return colours; }
  bool IsIconic() const override { return false; }
  void UpdateConfig(int, bool) override {}
  int GetSPZ_Zoom() const override { return 0; }
  RECT GetSPZRect() const override { return RECT{}; }
  void ConvertPixeltoBW(double px, double py, double& bx, double& by) const override {
    bx = px;
    by = py;
  }
  HPALETTE GetPalette() const override { return nullptr; }

  DisplayStruct display{};
  RGBQUAD colours[256] = {};
};

}  // namespace bench_kit
