// The panel's palette: palette files by name or by built-in choice, the dark
// backgrounds, and the switch between the 2-D and the 3-D view.
#include <array>

#include "components/display/surface/surface.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/streams.h"

namespace components::display {
namespace {

struct PaletteNames {
  const char* view2d;
  const char* solid3d;
  const char* wire3d;
};

// Indexed by the choice less one. Choices 5 and 6 name the same files as 1 and 2.
constexpr std::array<PaletteNames, 6> kBuiltIn{{
    {"Color 2D.pal", "Color 3D.pal", "Color 3D.pal"},
    {"Grayscale 2D.pal", "Grayscale 3D Solid.pal", "Grayscale 3D Wire.pal"},
    {"Yellow 3D Solid.pal", "Yellow 3D Solid.pal", "Yellow 3D Wire.pal"},
    {"Green 3D Solid.pal", "Green 3D Solid.pal", "Green 3D Wire.pal"},
    {"Color 2D.pal", "Color 3D.pal", "Color 3D.pal"},
    {"Grayscale 2D.pal", "Grayscale 3D Solid.pal", "Grayscale 3D Wire.pal"},
}};

void Missing(const std::string& path) { vcl::ShowMessage("Cannot find palette file '" + path + "'"); }

}  // namespace

void TSurfaceII::SetPALFile(const std::string& name) {
  if (Designing()) return;
  // A name with a drive or a folder part is a path of its own.
  const bool bare = name.find_first_of(":\\/") == std::string::npos;
  const std::string path = bare ? FPaletteDir + name : name;
  // A missing file is reported and the palette in use stays, since FPALFile has not been touched
  // yet.
  if (!vcl::FileExists(path)) {
    Missing(path);
    return;
  }
  FPALFile = path;
  // Choice 0 bypasses the built-in table, so the path just stored is the one loaded.
  SetSelectColor(0);
}

void TSurfaceII::SetSelectColor(TShowColor c) {
  if (Designing()) return;
  FSelectColor = c;
  if (c >= 1 && c <= kBuiltIn.size()) {
    const PaletteNames& names = kBuiltIn[c - 1];
    const char* name = !FShow3D ? names.view2d : GetSolid3D() ? names.solid3d : names.wire3d;
    const std::string path = FPaletteDir + name;
    if (!vcl::FileExists(path)) {
      Missing(path);
      return;
    }
    FPALFile = path;
  }
  // Before Loaded only the choice and the path are kept.
  if (!FPaletteMap) return;
  FPaletteMap->FreePalette();
  FPaletteMap->LoadPalette(FPALFile);
  // At most one of the two is on: a dark 3-D panel gets false here and true in the next call.
  FPaletteMap->SetDark2DBackground(FDarkBackground && !FShow3D);
  FPaletteMap->SetDark3DBackground(FDarkBackground && FShow3D);
  FPalette = FPaletteMap->GetAPalette();
  // The bitmap holds a copy of the palette and colours read from it, so both are renewed before
  // painting.
  CreateBitmap();
  PaintSurface();
}

void TSurfaceII::SetShowColor(bool colour) {
  FShowColor = colour;
  SetSelectColor(colour ? 1 : 2);
}

void TSurfaceII::SetDarkBackground(bool dark) {
  FDarkBackground = dark;
  if (Designing()) return;
  // Choosing the same palette again reloads its file and applies the new background setting.
  SetSelectColor(FSelectColor);
}

bool TSurfaceII::GetSolid3D() const { return FBeam && FBeam->FSolid3D; }

void TSurfaceII::SetShow3D(bool on) {
  // Returning when nothing changes also keeps the copy below from overwriting the view in use with
  // the idle one's state.
  if (Designing() || on == FShow3D) return;
  FShow3D = on;
  if (on) {
    *FBeam3D = *FBeam2D;
    FBeam = FBeam3D;
  } else {
    *FBeam2D = *FBeam3D;
    FBeam = FBeam2D;
  }
  // This comes last because the file depends on FShow3D: choice 2 goes from "Grayscale 2D.pal" to
  // a solid or wire 3-D file.
  SetSelectColor(FSelectColor);
}

}  // namespace components::display
