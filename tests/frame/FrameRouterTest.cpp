#include "shell/frame/FrameRouter.h"

#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace frame;
using frametest::kDocChangeLogged;
using frametest::Names;
using frametest::Received;
using frametest::RecordingWindow;

namespace {

// Logs each frame step under a "frame:" name with message 0, so filtering the log by a real
// message id leaves only the windows. The step's argument, if it has one, goes into the wParam
// slot.
class RecordingSteps : public FrameSteps {
public:
    explicit RecordingSteps(std::vector<Received>& log) : log_(log) {}
    void OnChangeProfile() override { log_.push_back({"frame:profile", 0, 0, 0}); }
    void OpenFilterList(int index) override { log_.push_back({"frame:filters", 0, static_cast<uintptr_t>(index), 0}); }
    void OnFind(uintptr_t request) override { log_.push_back({"frame:find", 0, request, 0}); }
    void OnIdleTasks() override { log_.push_back({"frame:idle", 0, 0, 0}); }
    void UpdateStatusText() override { log_.push_back({"frame:status", 0, 0, 0}); }
    void ResetTimerForSave(bool armed) override { log_.push_back({"frame:timer", 0, armed, 0}); }
    void EmptyChangedTasks() override { log_.push_back({"frame:changed", 0, 0, 0}); }
    void OnInplaceEdit(bool ended) override { log_.push_back({"frame:inplace", 0, ended, 0}); }

private:
    std::vector<Received>& log_;
};

class FrameRouterTest : public ::testing::Test {
protected:
    FrameRouterTest()
        : steps_(log_), router_(steps_, [this]() { ++wakes_; }), todo_("todo", log_), property_("property", log_),
          network_("network", log_), property2_("property2", log_), shortcut_("shortcut", log_), upper_("upper", log_),
          lower_("lower", log_)
    {
        // The windows are declared after the router, so they can be registered only here in the
        // body, once they are constructed.
        router_.SetPane(0, &todo_);
        router_.SetPane(1, &property_);
        router_.SetPane(2, &network_);
        router_.SetPane(3, &property2_);
        router_.SetPane(4, &shortcut_);
        // The second argument picks the active view: lower_ alone gets the selection message,
        // while broadcasts reach both views.
        router_.SetViews({&upper_, &lower_}, &lower_);
        router_.SetReady(true);
    }

    // Declared first because the steps and all the windows keep a reference to it; it must be
    // built before them and outlive them.
    std::vector<Received> log_;
    RecordingSteps steps_;
    int wakes_ = 0;
    FrameRouter router_;
    RecordingWindow todo_, property_, network_, property2_, shortcut_, upper_, lower_;
};

// Pane slots 0 to 4, then the views in the order given to SetViews.
const std::vector<std::string> kPanesThenViews = {"todo", "property", "network", "property2", "shortcut", "upper", "lower"};

} // namespace

TEST_F(FrameRouterTest, BroadcastReachesPanesInOrderThenEveryView)
{
    router_.SendAppMessage(UM_FRAME_READY, 5, 6);
    EXPECT_EQ(Names(log_, UM_FRAME_READY), kPanesThenViews);
    // Covers the whole log, so a frame step here would fail too: it records lParam 0, not 6.
    for (const Received& r : log_) {
        EXPECT_EQ(r.wParam, 5u) << r.who;
        EXPECT_EQ(r.lParam, 6) << r.who;
    }
}

TEST_F(FrameRouterTest, SelectionChangeReachesOnlyTheActiveViewThenUpdatesTheStatus)
{
    router_.SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
    const std::vector<std::string> expected = {"frame:timer", "todo", "property", "network", "property2",
                                               "shortcut", "lower", "frame:status"};
    // Compares the whole log instead of filtering by message, since the steps' places before and
    // after the windows matter. "upper" is absent because it is not the active view.
    std::vector<std::string> order;
    for (const Received& r : log_)
        order.push_back(r.who);
    EXPECT_EQ(order, expected);
}

TEST_F(FrameRouterTest, ATasksNoticeRestartsTheTimerReachesEveryWindowAndEmptiesTheQueue)
{
    int sender = 0;
    AnnounceTasksChanged(&sender);
    std::vector<std::string> order;
    for (const Received& r : log_)
        order.push_back(r.who);
    const std::vector<std::string> expected = {"frame:timer", "todo",  "property", "network",       "property2",
                                               "shortcut",    "upper", "lower",    "frame:changed", "frame:status"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Names(log_, kDocChangeLogged), kPanesThenViews);
    for (const Received& r : log_)
        if (r.message == kDocChangeLogged) {
            // The sender's address travels as wParam and the kind of change as lParam.
            EXPECT_EQ(r.wParam, reinterpret_cast<uintptr_t>(&sender)) << r.who;
            EXPECT_EQ(r.lParam, static_cast<intptr_t>(DocChangeKind::Tasks)) << r.who;
        }
}

TEST_F(FrameRouterTest, ASettingsNoticeGoesRoundAsTheSettingsMessageThenOnceAsTheNotice)
{
    AnnounceSettingsChanged();
    // Stops the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front().who, "frame:profile");
    EXPECT_EQ(Names(log_, UM_SETTINGS_CHANGED), kPanesThenViews);
    EXPECT_EQ(Names(log_, kDocChangeLogged), kPanesThenViews);
    // Every window has the settings before it hears the notice.
    size_t lastSettings = 0, firstNotice = log_.size();
    for (size_t i = 0; i < log_.size(); ++i) {
        if (log_[i].message == UM_SETTINGS_CHANGED)
            lastSettings = i;
        if (log_[i].message == kDocChangeLogged)
            firstNotice = std::min(firstNotice, i);
    }
    EXPECT_LT(lastSettings, firstNotice);
    EXPECT_EQ(log_.back().who, "frame:status");
}

TEST_F(FrameRouterTest, TheNoticeIsHeardOnlyWhileTheRouterIsReadyAndAlive)
{
    router_.SetReady(false);
    AnnounceTasksChanged();
    EXPECT_TRUE(log_.empty());
    router_.SetReady(true);
    {
        // The second router has no panes or views, so its log holds only the frame's own three
        // steps.
        std::vector<Received> otherLog;
        RecordingSteps otherSteps(otherLog);
        FrameRouter other(otherSteps);
        other.SetReady(true);
        AnnounceTasksChanged();
        EXPECT_EQ(otherLog.size(), 3u) << "timer, changed, status: a second frame hears it too";
    }
    // The log holds one notice's entries here, because the one sent while not ready added nothing.
    // That is ten: timer, seven windows, changed and status; the next notice must bring it to
    // twenty.
    const size_t heard = log_.size();
    AnnounceTasksChanged();
    EXPECT_EQ(log_.size(), 2 * heard) << "the router gone, the others still hear";
}

TEST_F(FrameRouterTest, MessagesTheFrameHandlesItselfAreNotForwarded)
{
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        const char* step; // null: nothing at all
    };
    // UM_UPDATE_STATUS appears twice because wParam decides: 0 updates the status text, 1 does
    // nothing.
    const Case cases[] = {
        {WM_APP + 7, 0, nullptr},
        {UM_EDIT_FILTERS, 3, "frame:filters"},
        {UM_INPLACE_EDIT, 1, "frame:inplace"},
        {UM_FIND, 0, "frame:find"},
        {UM_IDLE, 0, "frame:idle"},
        {UM_UPDATE_STATUS, 0, "frame:status"},
        {UM_UPDATE_STATUS, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Each case is judged on its own entries only.
        log_.clear();
        router_.SendAppMessage(c.message, c.wParam, 0);
        if (c.step == nullptr) {
            EXPECT_TRUE(log_.empty()) << c.message;
        } else {
            // Guards the log_[0] access below; a failure ends the test and skips the remaining
            // cases.
            ASSERT_EQ(log_.size(), 1u) << c.message;
            EXPECT_EQ(log_[0].who, c.step) << c.message;
        }
    }
}

TEST_F(FrameRouterTest, SettingsChangeReloadsTheProfileBeforeTheBroadcast)
{
    router_.SendAppMessage(UM_SETTINGS_CHANGED, 0, 0);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front().who, "frame:profile");
    EXPECT_EQ(Names(log_, UM_SETTINGS_CHANGED), kPanesThenViews);
}

TEST_F(FrameRouterTest, PostedMessagesAreDeliveredInOrderWithOneWake)
{
    router_.PostAppMessage(UM_SELECTION_CHANGED, 0, 0);
    router_.PostAppMessage(UM_TIMER_TICK, 7, 0);
    // The second post finds a wake already pending, so two messages cost one callback. Delivery
    // then returns 2 and leaves the queue empty.
    EXPECT_EQ(wakes_, 1);
    EXPECT_EQ(router_.DeliverPosted(), 2u);
    EXPECT_EQ(Names(log_, UM_TIMER_TICK), kPanesThenViews);
    EXPECT_EQ(router_.PostedCount(), 0u);
}

TEST_F(FrameRouterTest, NothingIsForwardedBeforeTheFrameIsReady)
{
    router_.SetReady(false);
    // The upper bound is inclusive, so the last broadcast message is tried as well.
    for (uint32_t m = WM_APP; m <= kLastBroadcast; ++m)
        router_.SendAppMessage(m, 0, 0);
    EXPECT_TRUE(log_.empty());
    // The idle pass is not part of the protocol's broadcast range.
    router_.SendAppMessage(UM_IDLE, 0, 0);
    // The single entry shows that the idle step runs even while the router is not ready.
    EXPECT_EQ(log_.size(), 1u);
}
