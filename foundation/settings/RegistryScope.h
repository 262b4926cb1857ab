// Reading and writing the file of one registry scope (see
// platform/Registry.h for its layout) through the file API.
#pragma once

#include "platform/Registry.h"

// Reads the scope's file into the hive (replacing what it held); a missing
// file gives an empty scope. False when the file exists but cannot be read.
bool LoadRegistryScope(platform::RegistryRoot root, platform::RegistryHive& hive);
// Writes the hive as the scope's file, creating its folder (mode 0700); the
// old file is replaced only once the new one is complete on the disk.
bool SaveRegistryScope(platform::RegistryRoot root, const platform::RegistryHive& hive);
