// Stand-ins for the configuration file and registry operations of TConfig
// until that code is in: nothing is found, read or written. The configuration
// then starts from its built-in defaults.
#include "morvane/config.h"

bool TConfig::RestoreConfig(const char*) { return false; }

bool TConfig::SaveConfig(const char*) { return false; }

bool TConfig::GetKey(const char*, char*, ULONG) { return false; }

bool TConfig::WriteKey(const char*, const char*) { return false; }
