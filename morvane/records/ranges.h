// All value-range tables of the settings records (see range.h for how a table
// works): ApertureRange, CameraRange, CameraSpecialRange, CaptureRange,
// ComputationsRange, DisplayRange, ExportRange, FROGRange, LoadSaveRange,
// LoggingRange, M2Range, PassFailRange, PrintRange.
#pragma once

#include "morvane/records/ranges_acquisition.h"
#include "morvane/records/ranges_output.h"
