// [System] "InternetAccess" has one default, off: every reader of the
// document agrees with the store when the key was never written.
#include "tests/document/DocumentTestSupport.h"

#include "foundation/settings/SettingKeys.h"

TEST_F(VornDocTest, InternetSyncIsOffWhileTheAccessSettingIsMissing)
{
    struct Case {
        const char* name;
        bool connected;
        const wchar_t* access; // null: the key is missing
        bool available;
    };
    const Case cases[] = {
        {"missing, connected", true, nullptr, false},
        {"missing, offline", false, nullptr, false},
        {"on, connected", true, L"true", true},
        {"off, connected", true, L"false", false},
    };
    for (const Case& c : cases) {
        host_.connected = c.connected;
        CProfile& store = app_.GetProfile();
        store.Delete(L"System", L"InternetAccess");
        if (c.access)
            store.SetString(L"System", L"InternetAccess", c.access);
        EXPECT_EQ(doc_->IsInternetSyncAvailable(), c.available) << c.name;
        // The store's own reading of the key says the same.
        EXPECT_EQ(store.Get(keys::SystemInternetAccess) && c.connected, c.available) << c.name;
    }
}
