// Morvane's fourteen settings records, one per settings group and configuration
// section, with their built-in defaults. The configuration object holds one of
// each and hands out copies; the records travel whole into frame headers, the
// driver and other processes, so their layouts are fixed (see each header).
#pragma once

#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_analysis.h"
#include "morvane/records/settings_m2.h"
#include "morvane/records/settings_output.h"
#include "morvane/records/settings_passfail.h"
