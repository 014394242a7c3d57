// TUnits: the names of the units in which Morvane shows lengths, angles,
// energies and energy densities, and the energy-density factor of the current
// calibration. One object per process, made by the configuration object (the
// units maker of the neighbours, install.h) and read through
// TConfig::GetUnits by the result rows, the plot and beam views and the
// camera dialog.
//
//   TUnits* units = ...;
//   units->GetPixelUnits(camera.PixelUnits);          // "um"
//   units->GetDensityUnits(1, camera.PixelUnits);     // "mJ/cm\xB2"
#pragma once

#include <span>

#include "morvane/config/config_services.h"
#include "platform/owl/event_handler.h"
#include "platform/win/string_resource.h"

class TConfig;

class TUnits : public TEventHandler, public morvane::UnitsServices {
 public:
  // Loads the names from the program's string resources (kUnitStrings), each
  // cut to 7 characters.
  explicit TUnits(TConfig* config);

  // Index 0..15; the meaningful entries are 0..10 (energy) and 0..7 (pixel),
  // the others read "err". An index outside 0..15 also reads "err".
  const char* GetEnergyUnits(int n) const;
  const char* GetPixelUnits(int n) const override;
  int GetNumPixelUnits() const { return NumPixelUnits; }
  // Energy unit `energyUnit` per area of the block that `pixelUnit` (0..7)
  // chooses: PX, cm (also for um, mm and mrad), m, in (also for mils).
  const char* GetDensityUnits(int energyUnit, int pixelUnit) const;
  // The factor from energy per count to energy per area unit of the density
  // texts: 1.0 and false without an energy calibration.
  bool GetEnergyDensity(double& factor) override;

 private:
  TConfig* Config;
  char EnergyUnits[16][8] = {};
  int NumEnergyUnits = 11;
  char PixelUnits[16][8] = {};
  int NumPixelUnits = 8;
  char DensityUnits[64][10] = {};
};

namespace morvane {

// The string resources of the unit names: energy units 15064..15074, pixel
// units 12502..12509; the program registers them with its other texts.
extern const winlayer::StringResource kUnitStrings[19];

}  // namespace morvane
