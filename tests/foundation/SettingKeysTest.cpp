/*
 * Checks the table of setting keys against a CProfile store, and the store's typed access against
 * the plain text it keeps. The tests write through one side, a typed key or a raw section and
 * name, and read through the other, so a key bound to the wrong section, name or text form shows
 * up. Every store is built fresh inside its test, so nothing carries over from one to the next.
 */
#include "foundation/settings/SettingKeys.h"

#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

// A null section becomes an empty text, because building a std::wstring from a null pointer is
// undefined.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }

} // namespace

TEST(SettingKeys, EachKeyHasOneRowAndOneDefault)
{
    std::set<std::pair<std::wstring, std::wstring>> seen;
    for (const settings::Entry& e : settings::kTable) {
        // The insert reports false when the pair is already in the set, so the later of two equal
        // rows is the one named, and the loop goes on to find others.
        EXPECT_TRUE(seen.insert({Text(e.section), e.name}).second)
            << "[" << testing::PrintToString(Text(e.section)) << "] " << testing::PrintToString(std::wstring(e.name))
            << " has two rows";
        ASSERT_NE(e.def, nullptr);
    }
}

TEST(SettingKeys, InternetAccessIsOffUnlessSet)
{
    EXPECT_STREQ(keys::SystemInternetAccess.DefaultText(), L"false");
    CProfile store;
    EXPECT_FALSE(store.Get(keys::SystemInternetAccess));
    // Without a stored value GetText gives the default's text. The GetString below passes an empty
    // fallback, so its "true" can only come from the store.
    EXPECT_EQ(store.GetText(keys::SystemInternetAccess), L"false");
    store.Set(keys::SystemInternetAccess, true);
    EXPECT_EQ(store.GetString(L"System", L"InternetAccess", L""), L"true");
    EXPECT_TRUE(store.Get(keys::SystemInternetAccess));
}

TEST(SettingKeys, TypedAccessorsReadAndWriteTheStoredTextForms)
{
    struct Case {
        const char* name;
        const wchar_t* stored; // null: the key is missing
        bool flag;
        int32_t number;
        uint32_t hex;
    };
    // One text is read as three types. "12" is 12 for the decimal key but 0x12 for the hexadecimal
    // one; "FALSE" gives 0xFA there, as F and A are digits and L ends the number. "yes" is a true
    // flag, yet 0 as a number and not the default. The first row holds the defaults.
    const Case cases[] = {
        {"missing", nullptr, true, 3, 0x1B},
        {"false word", L"FALSE", false, 0, 0xFA},
        {"zero", L"0", false, 0, 0},
        {"digits", L"12", true, 12, 0x12},
        {"text", L"yes", true, 0, 0},
    };
    for (const Case& c : cases) {
        CProfile store;
        if (c.stored) {
            store.SetString(L"Restore", L"Enable", c.stored);
            store.SetString(L"Export.Excel", L"Length", c.stored);
            store.SetString(L"Property", L"Tab", c.stored);
        }
        EXPECT_EQ(store.Get(keys::RestoreEnable), c.flag) << c.name;
        EXPECT_EQ(store.Get(keys::ExportExcelLength), c.number) << c.name;
        EXPECT_EQ(store.Get(keys::PropertyTab), c.hex) << c.name;
        EXPECT_EQ(store.Has(keys::RestoreEnable), c.stored != nullptr) << c.name;
        // GetStored does not fall back to the default: a missing key gives an empty text.
        EXPECT_EQ(store.GetStored(keys::RestoreEnable), c.stored ? c.stored : L"") << c.name;
    }
    CProfile store;
    store.Set(keys::ExportExcelLength, -4);
    store.Set(keys::ChartSaveTab, false);
    store.Set(keys::FinderText, L"a,b");
    store.SetText(keys::FrameLayout, L"0");
    store.Set(L"Column03", keys::UserColumnEnable, true);
    store.Set(L"Column03", keys::UserColumnName, L"Owner");
    EXPECT_EQ(store.GetString(L"Export.Excel", L"Length", L""), L"-4");
    EXPECT_EQ(store.GetString(L"Chart", L"SaveTab", L""), L"false");
    EXPECT_EQ(store.GetString(L"Finder", L"Text", L""), L"a,b");
    EXPECT_EQ(store.GetString(L"Frame", L"Layout", L""), L"0");
    EXPECT_EQ(store.GetString(L"Column03", L"Enable", L""), L"true");
    EXPECT_TRUE(store.Get(L"Column03", keys::UserColumnEnable));
    // The section comes from the call for these keys, so a value set for Column03 must not show in
    // Column04.
    EXPECT_FALSE(store.Get(L"Column04", keys::UserColumnEnable));
    EXPECT_EQ(store.Get(L"Column03", keys::UserColumnName), L"Owner");
    store.Delete(keys::FinderText);
    EXPECT_FALSE(store.Has(keys::FinderText));
    EXPECT_EQ(store.GetOr(keys::FinderText, L"run time"), L"run time");
}

TEST(SettingKeys, TheDefaultsPassWritesTheTablesDefaults)
{
    CProfile store;
    ApplyConfigDefaults(store);
    const settings::Key written[] = {keys::SystemInternetAccess, keys::SystemCheckConnectedState,
                                     keys::CalendarTimeOfst,     keys::CalendarWeekOfst,
                                     keys::ChartCollapse,        keys::ToDoThreshold,
                                     keys::PrintCurrentFont,     keys::NetworkTimeout};
    // The fallback differs from the defaults, so a key the pass left out fails here instead of
    // looking written.
    for (const settings::Key& key : written)
        EXPECT_EQ(store.GetString(key.section(), key.name(), L"<missing>"), key.DefaultText())
            << testing::PrintToString(std::wstring(key.name()));
    // The hexadecimal setting is stored padded to eight digits.
    EXPECT_EQ(store.GetString(L"Property", L"Tab", L""), L"0000001B");
}
