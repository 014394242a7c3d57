// Forward declarations of the GDI layer's own types, for headers that only pass
// them along.
#pragma once

namespace gdi {
class Surface;
class Surface8;
class Surface32;
struct ScreenSettings;
struct SurfaceTarget;
}  // namespace gdi
