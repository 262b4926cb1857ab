/*
 * Drives the attachment list widget with Qt events and checks its rows, icons, menu and effect on
 * the task. Tests change the task's records, call Refill so that the rows follow, and then select
 * rows and send drops, keys, clicks or commands. File dialogs, menus and drags end at a list host,
 * which records them and gives the answers a test has prepared.
 */
#include "panes/AttachmentListCtrl.h"

#include "panes/AttachmentCommands.h"
#include "tests/panes/AttachmentPaneSupport.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AttachmentListCtrlTest : public panestest::AttachmentPaneTest {
protected:
    void SetUp() override
    {
        AttachmentPaneTest::SetUp();
        list_ = std::make_unique<CAttachmentListCtrl>(doc_.get());
        list_->Init();
        list_->resize(300, 200);
        list_->show();
        // The mouse test and the column widths need a window that is laid out and on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    }
    void TearDown() override
    {
        // The list was given a bare pointer to the document, so it has to go before the base
        // fixture is torn down.
        list_.reset();
        AttachmentPaneTest::TearDown();
    }
    QStringList Row(int row) const
    {
        QTreeWidgetItem* item = list_->topLevelItem(row);
        // A missing row gives an empty list, so a comparison fails instead of reading through a
        // null item.
        return item ? QStringList{item->text(0), item->text(1)} : QStringList{};
    }
    // Drops the files on the list as the desktop does: text/uri-list.
    void Drop(const std::vector<std::wstring>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::wstring& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdWString(path)));
        data.setUrls(urls);
        const QPoint at(20, 20);
        // A drop follows an accepted enter event, as in a real drag; a list that refuses the enter
        // would not get the drop. Both go to the viewport, where Qt item views receive them.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &drop);
    }
    void ContextMenu()
    {
        const QPoint local(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, list_->viewport()->mapToGlobal(local));
        QApplication::sendEvent(list_->viewport(), &event);
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        // The old selection is cleared first, so exactly the given rows end up selected. Each row
        // must exist, as the item is used without a check.
        list_->clearSelection();
        for (int row : rows)
            list_->topLevelItem(row)->setSelected(true);
    }

    std::unique_ptr<CAttachmentListCtrl> list_;
};

TEST_F(AttachmentListCtrlTest, RowsFollowTheTasksRecordsWithPendingIcons)
{
    Attach(task_, "empty.txt", "");
    Attach(task_, "one.txt", "x");
    Attach(task_, "big.bin", std::string(1500000, 'b'));
    list_->Refill();
    ASSERT_EQ(list_->topLevelItemCount(), 3);
    EXPECT_EQ(Row(0), (QStringList{"empty.txt", "0 KB"}));
    EXPECT_EQ(Row(1), (QStringList{"one.txt", "1 KB"}));
    // Sizes round up to whole KB: 1500000 / 1024 is about 1464.8 and shows as 1,465. One byte
    // shows as 1 KB, and only an empty file as 0.
    EXPECT_EQ(Row(2), (QStringList{"big.bin", "1,465 KB"}));
    EXPECT_TRUE(list_->isHeaderHidden());
    EXPECT_TRUE(list_->isEnabled());
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(list_->ShowsPendingIcon(row));
    // The name column takes what the size column leaves.
    EXPECT_EQ(list_->columnWidth(0), std::max(20, list_->viewport()->width() - list_->columnWidth(1)));

    // With no task selected the list is emptied and disabled.
    Select(nullptr);
    list_->Refill();
    EXPECT_EQ(list_->topLevelItemCount(), 0);
    EXPECT_FALSE(list_->isEnabled());
}

TEST_F(AttachmentListCtrlTest, MissingIconAsksForTheDownload)
{
    Attach(task_, "a.txt", "a");
    GoOnline();
    list_->Refill();
    // There is only one row, so index 1 is refused.
    EXPECT_FALSE(list_->SetItemIcon(QIcon(), 1));
    ::chmod(StoredPath(task_, 0).c_str(), 0600);
    ::unlink(StoredPath(task_, 0).c_str());
    // The stored file is gone by now, so an empty icon marks the row as missing and puts one
    // download job in the queue.
    EXPECT_TRUE(list_->SetItemIcon(QIcon(), 0));
    EXPECT_TRUE(list_->ShowsMissingIcon(0));
    ASSERT_EQ(JobCount(), 1u);
    EXPECT_EQ(Job(0).direction, kJobDownload);
}

TEST_F(AttachmentListCtrlTest, DroppedUrlsAreAttached)
{
    list_->Refill();
    Drop({Source("first.txt", "1"), Source("second.txt", "22")});
    ASSERT_EQ(task_->attachments.size(), 2u);
    EXPECT_EQ(task_->attachments[1].name, L"second.txt");
    // Both dropped files form one undo step.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
}

TEST_F(AttachmentListCtrlTest, DialogAddsTheChosenFiles)
{
    list_->Refill();
    // The host returns these paths in place of a real file dialog and counts how often it was
    // asked.
    list_host_.chosen = {Source("chosen.txt", "c")};
    list_->RunCommand(attach::kIdAttachAdd);
    EXPECT_EQ(list_host_.dialogs, 1);
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(task_->attachments[0].name, L"chosen.txt");

    // A task that may not take files opens no dialog.
    Record(file_).writable = false;
    list_->RunCommand(attach::kIdAttachAdd);
    // Still 1: permission is checked before the dialog would open.
    EXPECT_EQ(list_host_.dialogs, 1);
}

TEST_F(AttachmentListCtrlTest, ContextMenuGreysWhatNeedsARowOrAnEditedCopy)
{
    Attach(task_, "a.txt", "a");
    list_->Refill();
    list_->clearSelection();
    ContextMenu();
    // Stops here if the size is wrong, as the loop below indexes all five entries.
    ASSERT_EQ(list_host_.shown_menu.size(), 5u);
    const char* texts[] = {"追加...", "削除", "アップロード", "ダウンロード", "編集ファイル更新"};
    // In the order of the texts above. Only adding works without a selected row.
    const bool enabledWithoutRow[] = {true, false, false, false, false};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list_host_.shown_menu[i].text, QString::fromUtf8(texts[i]));
        EXPECT_EQ(list_host_.shown_menu[i].enabled, enabledWithoutRow[i]) << texts[i];
    }

    // An edited working copy makes the write-back available; choosing it
    // writes the copy back.
    ASSERT_EQ(attach::OpenAttachments(*doc_, task_, {0}), 1);
    // The copy exists only after the opening above; its changed content is what enables the last
    // menu entry.
    testsupport::WriteFile(TempPath(task_, 0), "edited");
    SelectRows({0});
    // Set before the menu opens, because the host answers while ContextMenu is still running.
    list_host_.menu_answer = attach::kIdAttachWriteBack;
    ContextMenu();
    // Entry 1 is the deletion, which needs a row; entry 4 is the write-back, which needs an edited
    // copy.
    EXPECT_TRUE(list_host_.shown_menu[1].enabled);
    EXPECT_TRUE(list_host_.shown_menu[4].enabled);
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 0)), "edited");
}

TEST_F(AttachmentListCtrlTest, DeleteKeyRemovesTheSelectedRows)
{
    Attach(task_, "a.txt", "a");
    Attach(task_, "b.txt", "b");
    list_->Refill();
    // The second row is chosen so that deleting the first one by mistake would show.
    SelectRows({1});
    QTest::keyClick(list_.get(), Qt::Key_Delete);
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(task_->attachments[0].name, L"a.txt");
}

TEST_F(AttachmentListCtrlTest, DoubleClickOpensAndDragOffersCopies)
{
    Attach(task_, "a.txt", "a");
    Attach(task_, "b.txt", "b");
    list_->Refill();
    SelectRows({0});
    const QRect rect = list_->visualItemRect(list_->topLevelItem(0));
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(host_.desktop_opens.size(), 1u);
    // The desktop gets the working copy, not the stored file.
    EXPECT_EQ(NativePath(host_.desktop_opens[0]), TempPath(task_, 0));

    SelectRows({0, 1});
    EXPECT_TRUE(list_->DragSelectedOut());
    ASSERT_EQ(list_host_.drags.size(), 1u);
    ASSERT_EQ(list_host_.drags[0].size(), 2);
    // Each drag copy lies in a directory named after its attachment id, so attachments with equal
    // names do not overwrite each other.
    EXPECT_EQ(list_host_.drags[0][1].toLocalFile().toStdString(),
              dir_.file("temp/once/") + NativePath(GuidToWString(task_->attachments[1].id)) + "/b.txt");
    EXPECT_EQ(testsupport::ReadFile(list_host_.drags[0][1].toLocalFile().toStdString()), "b");
}

} // namespace
