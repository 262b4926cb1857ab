// A plan in a folder that others may write to: another user replaces the
// stored file of an attachment by a link to a private file of the user's.
// Whatever the user then does in the window with the task (Ctrl+C and
// Ctrl+V into another plan of the folder, 名前を付けて保存 of the plan, a
// double click on the attachment), the private file is never read: its
// bytes reach no store and no working copy, and a box names the attachment.
// A stored file replaced by a folder or a named pipe: the double click says
// in Japanese that no file lies there, and never waits on the pipe.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include "panes/AttachmentListCtrl.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSecret = "THE USER'S PRIVATE KEY";

class AttachmentLinkStoryTest : public frametest::PlanStoryTest {
protected:
    // Every regular file below the story's folder (links not followed),
    // outside the private folder, that holds the private bytes.
    std::vector<std::string> Leaks() const
    {
        std::vector<std::string> leaks;
        const std::string own = env_.tmp / "private/";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(env_.tmp / "")) {
            if (entry.is_symlink() || !entry.is_regular_file() || entry.path().string().rfind(own, 0) == 0)
                continue;
            if (testsupport::ReadFile(entry.path().string()).find(kSecret) != std::string::npos)
                leaks.push_back(entry.path().string());
        }
        return leaks;
    }
};

} // namespace

TEST_F(AttachmentLinkStoryTest, AStoredFileThatIsALinkIsNeverRead)
{
    const std::string docs = env_.tmp / "docs";
    struct Case {
        const char* what;
        std::function<std::vector<std::wstring>()> act; // the boxes that came
        bool opensNothing;                               // a double click: the desktop opens nothing
    };
    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    const Case cases[] = {
        {"Ctrl+C on 資料, Ctrl+V on another plan's row",
         [&] {
             const std::string otherPath = docs + "/other.xhc5";
             TaskPtr other = NewPlan();
             MakeTask(other.get(), L"受付");
             EXPECT_TRUE(WritePlan(otherPath, other));
             frametest::DropFile(*Frame(), WidePath(otherPath));
             RunLoop(100);
             CTask* otherFile = Doc()->FindFileByPath(WidePath(otherPath));
             EXPECT_NE(otherFile, nullptr);
             if (otherFile == nullptr)
                 return std::vector<std::wstring>{};
             Click(Find(L"資料"));
             QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
             RunLoop(30);
             Click(FindBelow(otherFile, L"受付"));
             std::vector<std::wstring> boxes = Answering([&] {
                 QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
                 RunLoop(50);
             }, {});
             CTask* pasted = FindBelow(otherFile, L"資料");
             EXPECT_NE(pasted, nullptr);
             if (pasted != nullptr) {
                 EXPECT_TRUE(pasted->attachments.empty());
             }
             QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
             RunLoop(50);
             return boxes;
         },
         false},
        {"名前を付けて保存 of the plan",
         [&] {
             Click(Find(L"予定"));
             return Answering([&] { EXPECT_TRUE(Trigger(frame::kIdFileSaveAs)); }, {},
                              QString::fromStdString(docs + "/copy.xhc5"));
         },
         false},
        {"a double click on the attachment",
         [&] {
             Click(Find(L"資料"));
             CAttachmentListCtrl* list = AttachmentList();
             EXPECT_NE(list, nullptr);
             if (list == nullptr || list->topLevelItemCount() != 1)
                 return std::vector<std::wstring>{};
             const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
             return Answering([&] {
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                 QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                 RunLoop(30);
             }, {});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        MakeTask(plan.get(), L"予定");
        StartOn(plan);
        AttachFiles(Find(L"資料"), {{"a.txt", "harmless"}});
        Click(Find(L"資料"));
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_FALSE(Doc()->IsModified());

        // Another user of the folder: the stored file becomes a link to the
        // user's private file.
        std::filesystem::create_directories(env_.tmp / "private");
        testsupport::WriteFile(env_.tmp / "private/id_rsa", kSecret);
        const std::string stored =
            docs + "/plan(attachment)/" + NativePath(GuidToWString(Find(L"資料")->attachments[0].id)) + "/a.txt";
        ASSERT_EQ(::unlink(stored.c_str()), 0);
        ASSERT_EQ(::symlink((env_.tmp / "private/id_rsa").c_str(), stored.c_str()), 0);
        desktop.opened.clear();
        boxes_.clear();

        const std::vector<std::wstring> boxes = c.act();
        EXPECT_EQ(Leaks(), std::vector<std::string>{});
        EXPECT_EQ(boxes.size(), 1u);
        for (const std::wstring& box : boxes) {
            EXPECT_NE(box.find(L"a.txt"), std::wstring::npos) << Utf8FromWide(box);
            EXPECT_NE(box.find(L"シンボリックリンク"), std::wstring::npos) << Utf8FromWide(box);
        }
        if (c.opensNothing) {
            EXPECT_TRUE(desktop.opened.empty());
        }
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();

        Doc()->SetModifiedFlag(false);
        Exit();
        for (const char* name : {"plan(attachment)", "other(attachment)", "copy(attachment)", "other.xhc5",
                                 "copy.xhc5"})
            std::filesystem::remove_all(docs + "/" + name);
    }
}

TEST_F(AttachmentLinkStoryTest, AStoredFileReplacedByNoFileIsNamedSo)
{
    const std::string docs = env_.tmp / "docs";
    struct Case {
        const char* what;
        std::function<int(const char*)> make;
    };
    const Case cases[] = {
        {"a named pipe", [](const char* path) { return ::mkfifo(path, 0600); }},
        {"a folder", [](const char* path) { return ::mkdir(path, 0700); }},
    };
    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        StartOn(plan);
        AttachFiles(Find(L"資料"), {{"a.txt", "harmless"}});
        Click(Find(L"資料"));
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_FALSE(Doc()->IsModified());

        // Another user of the folder puts something that is no file where
        // the stored file was.
        const std::string stored =
            docs + "/plan(attachment)/" + NativePath(GuidToWString(Find(L"資料")->attachments[0].id)) + "/a.txt";
        ASSERT_EQ(::unlink(stored.c_str()), 0);
        ASSERT_EQ(c.make(stored.c_str()), 0);
        desktop.opened.clear();
        boxes_.clear();

        // The double click; the program's watchdog notes and closes the box.
        Click(Find(L"資料"));
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        RunLoop(300);

        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find("a.txt"), std::string::npos) << boxes_[0];
        EXPECT_NE(boxes_[0].find("ファイルではありません"), std::string::npos) << boxes_[0];
        EXPECT_EQ(boxes_[0].find("Invalid argument"), std::string::npos) << boxes_[0];
        EXPECT_TRUE(desktop.opened.empty());

        Doc()->SetModifiedFlag(false);
        Exit();
        std::filesystem::remove_all(docs + "/plan(attachment)");
    }
}
