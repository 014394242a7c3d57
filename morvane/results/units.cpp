/*
 * Builds the tables of unit names once, in the constructor, and answers later lookups with
 * pointers into them. The energy and pixel names come from string resources through the
 * configuration object, and the density texts are then joined from the energy names, so the names
 * have to be loaded first. The lookups check their indexes and answer "err" for one outside the
 * table. The density factor is not stored: it is worked out from the configuration's current
 * values at each call.
 */
#include "morvane/results/units.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/config/config.h"

namespace morvane {

const winlayer::StringResource kUnitStrings[19] = {
    {15064, "J"},  {15065, "mJ"}, {15066, "uJ"}, {15067, "nJ"},   {15068, "pJ"},   {15069, "w"},  {15070, "mw"},
    {15071, "uw"}, {15072, "nw"}, {15073, "pw"}, {15074, "fL"},   {12502, "PX"},   {12503, "um"}, {12504, "mm"},
    {12505, "cm"}, {12506, "m "}, {12507, "in"}, {12508, "mils"}, {12509, "mrad"},
};

}  // namespace morvane

namespace {

constexpr UINT kFirstEnergyString = 15064;
constexpr UINT kFirstPixelString = 12502;
constexpr const char* kError = "err";
// The per-area suffixes of the four density blocks ("\xB2" is the superscript two).
constexpr const char* kAreaSuffix[4] = {"/PX\xB2", "/cm\xB2", "/m\xB2", "/in\xB2"};
// The density block of each pixel unit: PX; um, mm, cm; m; in, mils; mrad.
constexpr int kDensityBlock[8] = {0, 1, 1, 1, 2, 3, 3, 1};

bool InTable(int n) { return n >= 0 && n < 16; }

}  // namespace

TUnits::TUnits(TConfig* config) : Config(config) {
  for (int i = 0; i < 16; ++i) {
    if (i < NumEnergyUnits)
      Config->LoadStringA(kFirstEnergyString + i, EnergyUnits[i], sizeof EnergyUnits[i]);
    else
      std::snprintf(EnergyUnits[i], sizeof EnergyUnits[i], "%s", kError);
    if (i < NumPixelUnits)
      Config->LoadStringA(kFirstPixelString + i, PixelUnits[i], sizeof PixelUnits[i]);
    else
      std::snprintf(PixelUnits[i], sizeof PixelUnits[i], "%s", kError);
  }
  for (int block = 0; block < 4; ++block)
    for (int e = 0; e < 16; ++e) {
      std::string text = std::string(EnergyUnits[e]) + kAreaSuffix[block];
      // A density text has 10 bytes, so it is cut to 9 characters and copied with its terminator;
      // a 7-character energy name plus a 4-character suffix would not fit whole.
      text.resize(std::min(text.size(), sizeof DensityUnits[0] - 1));
      std::memcpy(DensityUnits[block * 16 + e], text.c_str(), text.size() + 1);
    }
}

const char* TUnits::GetEnergyUnits(int n) const { return InTable(n) ? EnergyUnits[n] : kError; }

const char* TUnits::GetPixelUnits(int n) const { return InTable(n) ? PixelUnits[n] : kError; }

// The 64 texts are four blocks of 16 energy units. Energy unit 1 with pixel unit 6 (mils) picks
// block 3, entry 3 * 16 + 1 = 49, "mJ/in\xB2".
const char* TUnits::GetDensityUnits(int energyUnit, int pixelUnit) const {
  if (!InTable(energyUnit) || pixelUnit < 0 || pixelUnit >= NumPixelUnits) return kError;
  return DensityUnits[kDensityBlock[pixelUnit] * 16 + energyUnit];
}

bool TUnits::GetEnergyDensity(double& factor) {
  factor = 1.0;
  const ComputationsStruct computations = Config->GetComputations();
  if (computations.EnergyOfBeam == 0.0 || computations.EnergyOfFrame == 0.0) return false;
  const CameraStruct camera = Config->GetCamera();
  // Energy per count divided by the area of one pixel. With a beam energy of 2, a frame sum of
  // 1000 and pixels of 10 by 10 um this is 0.002 / 100 = 2e-5 per square um, and the 1e8 below (1
  // cm is 1e4 um, squared) makes it 2000 per square cm.
  double k = (computations.EnergyOfBeam / computations.EnergyOfFrame) / (camera.PixelHScale * camera.PixelVScale);
  switch (camera.PixelUnits) {
    case morvane::pixel_units::kMicrometres:  // to cm
      k *= 1e8;
      break;
    case morvane::pixel_units::kMillimetres:  // to cm
      k *= 100;
      break;
    case morvane::pixel_units::kMils:          // to in
    case morvane::pixel_units::kMilliradians:  // as the original program scales it
      k *= 1e6;
      break;
    default:
      break;
  }
  factor = k;
  return true;
}
