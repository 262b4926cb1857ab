/*
 * Drives the idle pass by calling OnIdle directly and checks what it sends, posts and calls. Hooks
 * given to AppIdle count their calls and supply the main window's presence and the clock, so a
 * test controls both through fixture fields. Messages for the main window go to a recording target
 * set for the fixture's lifetime, while idle windows write to a log of their own.
 */
#include "shell/frame/AppIdle.h"

#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using frametest::Received;
using frametest::RecordingWindow;

namespace {

// Stands in for the main window's message target.
class RecordingTarget : public AppMessageTarget {
public:
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t) override
    {
        sent.push_back({message, wParam});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t) override { posted.push_back({message, wParam}); }
    std::vector<std::pair<uint32_t, uintptr_t>> sent, posted;
};

class AppIdleTest : public ::testing::Test {
protected:
    // The hooks capture this and read the fields at call time, so changing main_window_ or now_
    // takes effect on the next OnIdle. The last hook is left empty.
    AppIdleTest()
        : idle_(AppIdle::Hooks{[this]() { return main_window_; }, [this]() { ++progress_; }, [this]() { ++saves_; },
                               [this]() { ++heartbeats_; }, [this]() { ++document_idle_; }, [this]() { return now_; }, {}})
    {
        SetMainWindowTarget(&target_);
    }
    // The target is registered by address and dies with the fixture, so it is unregistered here
    // before the members are destroyed.
    ~AppIdleTest() override { SetMainWindowTarget(nullptr); }

    RecordingTarget target_;
    bool main_window_ = true;
    int progress_ = 0, saves_ = 0, heartbeats_ = 0, document_idle_ = 0;
    uint64_t now_ = 10000;
    AppIdle idle_;
};

} // namespace

// Of the two notices queued before one pass, only the one with value 1 arrives. The second pass
// shows that the other was discarded and not held back.
TEST_F(AppIdleTest, OnlyTheFirstSelectionNoticeIsDelivered)
{
    idle_.QueueSelChangeNotice(1);
    idle_.QueueSelChangeNotice(2);
    idle_.OnIdle();
    ASSERT_EQ(target_.sent.size(), 1u);
    EXPECT_EQ(target_.sent[0], std::make_pair(static_cast<uint32_t>(UM_SELECTION_CHANGED), uintptr_t{1}));
    // Delivered notices are gone.
    idle_.OnIdle();
    EXPECT_EQ(target_.sent.size(), 1u);
}

// Without a main window the pass ends before the progress hook, yet it still empties the notice
// queue: once the window is back, progress runs but nothing is sent.
TEST_F(AppIdleTest, NoticesAreDroppedWithoutAMainWindow)
{
    main_window_ = false;
    idle_.QueueSelChangeNotice(1);
    idle_.OnIdle();
    EXPECT_TRUE(target_.sent.empty());
    EXPECT_EQ(progress_, 0);
    main_window_ = true;
    idle_.OnIdle();
    EXPECT_TRUE(target_.sent.empty());
    EXPECT_EQ(progress_, 1);
}

// The QObject stands for the lifetime of a registration, while the RecordingWindow receives the
// message. Destroying the object removes its entry at once, so the count is already 1 before the
// next pass. The windows are declared before the objects and so outlive their registrations.
TEST_F(AppIdleTest, IdleWindowsGetTheIdlePassInOrderAndDropOutWhenDestroyed)
{
    std::vector<Received> log;
    RecordingWindow first("first", log), second("second", log);
    auto firstObject = std::make_unique<QObject>();
    QObject secondObject;
    idle_.AddIdleWindow(firstObject.get(), &first);
    idle_.AddIdleWindow(&secondObject, &second);
    idle_.OnIdle();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, "first");
    EXPECT_EQ(log[1].who, "second");
    EXPECT_EQ(log[0].message, static_cast<uint32_t>(UM_IDLE));

    firstObject.reset();
    EXPECT_EQ(idle_.IdleWindowCount(), 1u);
    log.clear();
    idle_.OnIdle();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "second");
}

TEST_F(AppIdleTest, FindTextOfTheCommandLineBecomesOneFindRequest)
{
    struct Case {
        std::wstring pending;
        bool posted;
        std::wstring text;
    };
    // The leading '#' is cut off, so "#ab" is posted as "ab". A lone '#' or an empty string posts
    // nothing and is left as it was.
    const Case cases[] = {{L"#", false, L""}, {L"", false, L""}, {L"#会議", true, L"会議"}, {L"#ab", true, L"ab"}};
    for (const Case& c : cases) {
        target_.posted.clear();
        idle_.SetPendingFindText(c.pending);
        idle_.OnIdle();
        if (!c.posted) {
            EXPECT_TRUE(target_.posted.empty());
            EXPECT_EQ(idle_.GetPendingFindText(), c.pending) << "a lone '#' stays pending";
            continue;
        }
        ASSERT_EQ(target_.posted.size(), 1u);
        EXPECT_EQ(target_.posted[0].first, static_cast<uint32_t>(UM_FIND));
        // The message carries the request's address in wParam and the recorder keeps only that
        // number, so the request must still exist after OnIdle has returned.
        const auto* request = reinterpret_cast<const FindRequest*>(target_.posted[0].second);
        EXPECT_EQ(request->text, c.text);
        EXPECT_EQ(request->whole_text, 1);
        EXPECT_EQ(request->names, 1);
        EXPECT_EQ(request->comments, 0);
        EXPECT_EQ(request->user_columns, 0);
        EXPECT_EQ(request->open_folder, 1);
        EXPECT_EQ(request->empty_text, 0);
        EXPECT_TRUE(idle_.GetPendingFindText().empty());
    }
}

TEST_F(AppIdleTest, EveryPassSavesSettingsWritesTheHeartbeatAndRunsTheDocumentIdle)
{
    idle_.OnIdle();
    idle_.OnIdle();
    EXPECT_EQ(saves_, 2);
    EXPECT_EQ(heartbeats_, 2);
    EXPECT_EQ(document_idle_, 2);
}

// The clock starts at 10000, so the passes fall at 10000, 10400 and 10700: gaps of 400 and 300 add
// up to 700. The next pass at 12200 comes 1500 after the last one, and the count starts again from
// 0.
TEST_F(AppIdleTest, IdleTimeGrowsWhilePassesFollowWithinASecond)
{
    idle_.OnIdle();
    now_ += 400;
    idle_.OnIdle();
    now_ += 300;
    idle_.OnIdle();
    EXPECT_EQ(idle_.GetIdleMilliseconds(), 700u);
    now_ += 1500;
    idle_.OnIdle();
    EXPECT_EQ(idle_.GetIdleMilliseconds(), 0u);
}
