#include "panes/PropPageAttachment.h"

#include "panes/AttachmentListCtrl.h"
#include "panes/PageTexts.h"
#include "panes/PaneMessages.h"
#include "panes/PropertyTabs.h"
#include "panes/PropertyTask.h"
#include "tests/panes/AttachmentPaneSupport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

class PropPageAttachmentTest : public panestest::AttachmentPaneTest {
protected:
    void SetUp() override
    {
        AttachmentPaneTest::SetUp();
        page_ = std::make_unique<CPropPageAttachment>(doc_.get());
        page_->resize(320, 300);
        page_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    }
    void TearDown() override
    {
        page_.reset();
        AttachmentPaneTest::TearDown();
    }
    void Reload() { page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0); }
    CAttachmentListCtrl* List() { return page_->List(); }
    // Waits until the reader has a result for every attachment of the task
    // (the fixture's task by default).
    bool WaitForResults(CTask* task = nullptr)
    {
        if (task == nullptr)
            task = task_;
        for (int i = 0; i < 200; ++i) {
            bool all = true;
            for (const AttachmentInfo& a : task->attachments) {
                AttachmentThumbResult r;
                all = all && page_->Reader().GetResult(a.id, r);
            }
            if (all) {
                QCoreApplication::processEvents();
                return true;
            }
            QTest::qWait(10);
        }
        return false;
    }

    std::unique_ptr<CPropPageAttachment> page_;
};

TEST_F(PropPageAttachmentTest, TaskWithoutAttachmentsShowsNothingAndAsksNothing)
{
    Reload();
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    for (int line = 0; line < 5; ++line)
        EXPECT_TRUE(page_->DetailText(line).isEmpty()) << line;
    EXPECT_EQ(page_->Reader().PendingRequests(), 0u);
    EXPECT_EQ(page_->PreviewBox(), QRect(0, 300 - 66, 85, 64));
}

TEST_F(PropPageAttachmentTest, PicturesGetThumbnailsAndRowsTheirIcons)
{
    AttachmentInfo png, jpeg;
    ASSERT_EQ(StoreAttachmentFile(task_, Picture("wide.png", 200, 100), png, nullptr, nullptr, nullptr), kAttachOk);
    ASSERT_EQ(StoreAttachmentFile(task_, Picture("tall.jpg", 100, 200), jpeg, nullptr, nullptr, nullptr), kAttachOk);
    task_->AddAttachment(png);
    task_->AddAttachment(jpeg);
    Attach(task_, "notes.txt", "text");
    Reload();
    ASSERT_EQ(List()->topLevelItemCount(), 3);
    ASSERT_TRUE(WaitForResults());
    const QSize expected[] = {QSize(85, 43), QSize(32, 64), QSize(0, 0)};
    for (int row = 0; row < 3; ++row) {
        AttachmentThumbResult r;
        ASSERT_TRUE(page_->Reader().GetResult(task_->attachments[static_cast<size_t>(row)].id, r));
        EXPECT_EQ(r.thumbnail.size(), expected[row]) << row;
        // The notification follows the result on the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !List()->ShowsPendingIcon(row); }, 10000));
        EXPECT_FALSE(List()->ShowsMissingIcon(row)) << row;
    }
    // The first row is selected; its thumbnail is drawn centred in the box.
    EXPECT_EQ(page_->CurrentId(), task_->attachments[0].id);
    const QImage shot = page_->grab().toImage();
    const QRect box = page_->PreviewBox();
    const QColor centre = shot.pixelColor(box.center());
    EXPECT_EQ(centre, QColor(40, 120, 200));
    EXPECT_NE(shot.pixelColor(box.left() + 3, box.top() + 3), QColor(40, 120, 200));
}

TEST_F(PropPageAttachmentTest, DetailsFollowTheSelectedRow)
{
    Attach(task_, "a.txt", std::string(1536, 'a'));
    Attach(task_, "b.txt", "b");
    task_->attachments[1].fc = DateValue::FromDate(2023, 1, 2) + (3.0 / 24 + 4.0 / 1440 + 5.0 / 86400);
    Reload();
    EXPECT_EQ(page_->DetailText(0), QStringLiteral("2 KB (1,536 バイト)"));
    List()->clearSelection();
    List()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(page_->DetailText(0), QStringLiteral("1 KB (1 バイト)"));
    EXPECT_EQ(page_->DetailText(1), QStringLiteral("2023年1月2日、3:04:05"));
    const AttachmentInfo& b = task_->attachments[1];
    EXPECT_EQ(page_->DetailText(3).toStdWString(), IdentityDetailText(b.id, b.origin));
    EXPECT_EQ(page_->CurrentId(), b.id);
    EXPECT_EQ(NativePath(page_->DetailText(4).toStdWString()), StoredPath(task_, 1));
}

TEST_F(PropPageAttachmentTest, MissingFileGetsTheMissingIconUntilItArrives)
{
    Attach(task_, "a.txt", "a");
    const std::string stored = StoredPath(task_, 0);
    const std::string kept = dir_.file("kept.txt");
    ASSERT_EQ(::rename(stored.c_str(), kept.c_str()), 0);
    Reload();
    EXPECT_EQ(page_->MissingCount(), 1);
    ASSERT_TRUE(WaitForResults());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return List()->ShowsMissingIcon(0); }, 10000));

    // The poll sees no change and does nothing; once the file is back it
    // reloads, and the row gets its icon.
    page_->PollMissing();
    EXPECT_EQ(page_->MissingCount(), 1);
    ASSERT_EQ(::rename(kept.c_str(), stored.c_str()), 0);
    page_->PollMissing();
    EXPECT_EQ(page_->MissingCount(), 0);
    ASSERT_TRUE(WaitForResults());
    ASSERT_TRUE(
        QTest::qWaitFor([&]() { return !List()->ShowsMissingIcon(0) && !List()->ShowsPendingIcon(0); }, 10000));
}

// A stored picture that is gone since the page read it: the next reload
// reads it anew, so its row shows the missing icon and the preview box
// shows no picture.
TEST_F(PropPageAttachmentTest, AFileGoneSinceItWasReadShowsAsMissing)
{
    AttachmentInfo png;
    ASSERT_EQ(StoreAttachmentFile(task_, Picture("wide.png", 200, 100), png, nullptr, nullptr, nullptr), kAttachOk);
    task_->AddAttachment(png);
    Reload();
    ASSERT_TRUE(WaitForResults());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !List()->ShowsPendingIcon(0); }, 10000));
    ASSERT_FALSE(List()->ShowsMissingIcon(0));
    const QColor picture(40, 120, 200);
    ASSERT_EQ(page_->grab().toImage().pixelColor(page_->PreviewBox().center()), picture);

    ASSERT_EQ(::unlink(StoredPath(task_, 0).c_str()), 0);
    Reload();
    EXPECT_EQ(page_->MissingCount(), 1);
    ASSERT_TRUE(WaitForResults());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return List()->ShowsMissingIcon(0); }, 10000));
    EXPECT_NE(page_->grab().toImage().pixelColor(page_->PreviewBox().center()), picture);
}

// A stored file reached through a link that someone put in the store (its
// id's folder linked to a folder outside) counts as missing, as the reader
// that refuses to follow the link shows it.
TEST_F(PropPageAttachmentTest, AStoredFileBehindALinkCountsAsMissing)
{
    Attach(task_, "a.txt", "a");
    const std::filesystem::path stored = StoredPath(task_, 0);
    const std::filesystem::path idFolder = stored.parent_path();
    const std::string outside = dir_.file("outside");
    ASSERT_EQ(::rename(idFolder.c_str(), outside.c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), idFolder.c_str()), 0);
    Reload();
    EXPECT_EQ(page_->MissingCount(), 1);
    ASSERT_TRUE(WaitForResults());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return List()->ShowsMissingIcon(0); }, 10000));
}

// The identity line shows the id once. Where the line is too narrow for it,
// it ends in "…" and its tip holds the whole text; wide enough, it shows all
// of it without a tip.
TEST_F(PropPageAttachmentTest, IdentityLineShowsTheIdOnceAndWholeOrMarkedAsCut)
{
    Attach(task_, "a.txt", "a");
    Reload();
    const AttachmentInfo& a = task_->attachments[0];
    const QString whole = QString::fromStdWString(GuidToNewWString(a.id));
    EXPECT_EQ(page_->DetailText(3), whole);
    auto* value = page_->findChild<QLabel*>(QStringLiteral("value1318"));
    ASSERT_NE(value, nullptr);
    struct Case {
        const char* what;
        int width;
        bool cut;
    };
    const Case cases[] = {{"a narrow page", 240, true}, {"a wide page", 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_->resize(c.width, 300);
        QCoreApplication::processEvents();
        const QString shown = value->text();
        EXPECT_LE(value->fontMetrics().horizontalAdvance(shown), value->width()) << shown.toStdString();
        EXPECT_LE(shown.count(whole.left(8)), 1) << "the id once";
        if (c.cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.left(shown.size() - 1))) << shown.toStdString();
            EXPECT_EQ(value->toolTip(), whole);
        } else {
            EXPECT_EQ(shown, whole);
            EXPECT_TRUE(value->toolTip().isEmpty());
        }
    }
}

TEST_F(PropPageAttachmentTest, AnotherTaskDropsPendingWorkAndLateResultsChangeNothing)
{
    CTask* other = AddTask(file_, L"other");
    Attach(task_, "a.txt", "a");
    Attach(other, "b.txt", "b");
    Reload();
    const GUID oldId = task_->attachments[0].id;
    Select(other);
    Reload();
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    page_->ApplyResult(oldId); // a notification for a row no longer shown
    EXPECT_EQ(List()->topLevelItem(0)->text(0), QStringLiteral("b.txt"));
    ASSERT_TRUE(WaitForResults(other));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !List()->ShowsPendingIcon(0); }, 10000));
}

TEST_F(PropPageAttachmentTest, TaskPropertyBuildsThePageOnItsTab)
{
    app_.GetProfile().SetString(L"Property", L"Tab", L"1B");
    CPropertyTask property(doc_.get());
    property.Init();
    const int tab = property.TabOfBit(property::kPageAttachment);
    ASSERT_GE(tab, 0);
    EXPECT_NE(dynamic_cast<CPropPageAttachment*>(property.PageAt(tab)), nullptr);
}

} // namespace
