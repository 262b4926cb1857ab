// The change notice's channel: who hears a notice, in which order, and what
// a listener may do while it is told.
#include "document/DocChange.h"

#include "tests/document/DocChangeSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Logs its name on each notice and runs a scripted reaction.
class NamedListener : public DocChangeListener {
public:
    NamedListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnDocChange(const DocChange& change) override
    {
        (void)change;
        log_.push_back(name_);
        if (react)
            react();
    }
    std::function<void()> react;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

} // namespace

TEST(DocChange, EveryListenerHearsTheNoticeOnceInTheOrderTheySubscribed)
{
    std::vector<std::string> log;
    NamedListener a("a", log), b("b", log);
    SubscribeDocChanges(&a);
    SubscribeDocChanges(&b);
    SubscribeDocChanges(&a); // twice: still once
    SubscribeDocChanges(nullptr);
    int sender = 0;
    CTask* const task = reinterpret_cast<CTask*>(&sender);
    DocChangeRecorder recorder;
    AnnounceDocChange({DocChangeKind::Comment, &sender, nullptr, task});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].kind, DocChangeKind::Comment);
    EXPECT_EQ(recorder.changes[0].sender, &sender);
    EXPECT_EQ(recorder.changes[0].file, nullptr);
    EXPECT_EQ(recorder.changes[0].task, task);
    UnsubscribeDocChanges(&a);
    UnsubscribeDocChanges(&a); // not subscribed: nothing
    AnnounceTasksChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_EQ(recorder.Count(DocChangeKind::Tasks), 1);
    UnsubscribeDocChanges(&b);
}

TEST(DocChange, NobodyHearsWithoutSubscribers)
{
    std::vector<std::string> log;
    {
        NamedListener a("a", log);
        ScopedDocChangeSubscription subscription(&a);
        AnnounceSettingsChanged();
    }
    AnnounceSettingsChanged(); // the listener is gone: nothing reaches it
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST(DocChange, AListenerMayChangeTheSubscribersAndAnnounceWhileItIsTold)
{
    std::vector<std::string> log;
    NamedListener first("first", log), removed("removed", log), added("added", log);
    ScopedDocChangeSubscription s1(&first);
    ScopedDocChangeSubscription s2(&removed);
    bool nested = false;
    first.react = [&]() {
        // The one after it goes; a new one hears only the next notice.
        UnsubscribeDocChanges(&removed);
        SubscribeDocChanges(&added);
        if (!nested) {
            nested = true;
            AnnounceTasksChanged(); // told at once, to the subscribers of now
        }
    };
    AnnounceTasksChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}))
        << "the nested notice reached the subscribers of its time; the outer one not the added; the removed one "
           "heard neither";
    log.clear();
    AnnounceTasksChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
    UnsubscribeDocChanges(&added);
}
