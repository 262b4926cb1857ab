/*
 * Checks that the notify functions turn their arguments into window messages for the registered
 * main window target. A recording target stores what arrives and returns a fixed answer, and a
 * guard registers it for the length of one test. The sender's address travels in wParam and the
 * parameter in lParam.
 */
#include "foundation/app/AppFormat.h"
#include "foundation/app/AppHelpers.h"
#include "foundation/base/Guid.h"
#include "foundation/text/Unicode.h"
#include "foundation/app/AppMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorded {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class RecordingTarget : public AppMessageTarget {
public:
    intptr_t SendAppMessage(uint32_t m, uintptr_t w, intptr_t l) override
    {
        sent.push_back({m, w, l});
        return answer;
    }
    void PostAppMessage(uint32_t m, uintptr_t w, intptr_t l) override { posted.push_back({m, w, l}); }
    std::vector<Recorded> sent, posted;
    // An unusual value, so a returned 77 must have come through from the target.
    intptr_t answer = 77;
};

// Declared after the target, the guard is destroyed first, so the registered pointer never
// outlives the object.
struct TargetGuard {
    explicit TargetGuard(AppMessageTarget* t) { SetMainWindowTarget(t); }
    ~TargetGuard() { SetMainWindowTarget(nullptr); }
};

} // namespace

TEST(Notify, NothingIsSentWithoutAMainWindow)
{
    ASSERT_EQ(GetMainWindowTarget(), nullptr);
    EXPECT_EQ(VornApp::NotifyCursorMoved(nullptr), 0);
}

TEST(Notify, SendersCarryTheSenderAndTheirParameter)
{
    RecordingTarget target;
    TargetGuard guard(&target);
    int self = 0;
    EXPECT_EQ(VornApp::NotifySelectionChanged(nullptr), 77);
    VornApp::NotifySelectionChangedEx(&self, 2);
    VornApp::NotifyCursorMoved(&self);
    VornApp::NotifySelectFileTab(&self, 3, 0x10000);
    VornApp::NotifyDocumentSaved(nullptr);
    const uintptr_t me = reinterpret_cast<uintptr_t>(&self);
    const std::vector<Recorded> expected = {
        {WM_APP + 3, 0, 0},        {WM_APP + 3, me, 2}, {WM_APP + 4, me, 0},
        {WM_APP + 5, me, 0x10003}, {WM_APP + 14, 0, 0},
    };
    ASSERT_EQ(target.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target.sent[i].message, expected[i].message) << i;
        EXPECT_EQ(target.sent[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(target.sent[i].lParam, expected[i].lParam) << i;
    }
    // The low half comes from the tab and the high half from the flags: 0x2345 and 0x20000 give
    // 0x22345.
    VornApp::NotifySelectFileTab(&self, 0x12345, 0x20000 | 0xFFFF);
    EXPECT_EQ(target.sent.back().lParam, 0x22345);
}

