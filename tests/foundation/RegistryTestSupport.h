// Helpers of the registry tests: a fixture whose registry stand-in lives in
// a fresh temporary folder, and the bytes of a DWORD value.
#pragma once

#include "foundation/settings/RegistryScope.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline const std::wstring kProfileKey = L"Software\\Kestrovia\\Vorn.5";

// Points the registry stand-in into a fresh temporary folder.
class RegistryScopeFixture : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::EnvOverride env{"VORN_REGISTRY_DIR", dir.path()};

    static platform::RegistryHive Hive(platform::RegistryRoot root)
    {
        platform::RegistryHive hive;
        EXPECT_TRUE(LoadRegistryScope(root, hive));
        return hive;
    }
    static void Put(platform::RegistryRoot root, const std::wstring& path, const platform::RegistryValue& value)
    {
        platform::RegistryHive hive = Hive(root);
        ASSERT_TRUE(hive.CreateKey(path));
        ASSERT_TRUE(hive.SetValue(path, value));
        ASSERT_TRUE(SaveRegistryScope(root, hive));
    }
};

inline std::string Dword(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
