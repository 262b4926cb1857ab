// Attachments in the running program across Save As and across computers:
// a plan saved under a new name (in its folder or another) takes its
// attachments along, and a double click opens each with its bytes; copies
// of a plan never share a working copy, and an edit not yet written back
// follows the plan saved under a new name; an attachment of a synchronised
// plan that is not on this computer is told in plain words, with its
// download offered, instead of the error report; the 添付 page shows a file
// gone from the store as missing, and each attachment's identity once.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentListCtrl.h"
#include "shell/frame/MainFrame.h"

#include "document/AttachmentPaths.h"
#include "document/VornDoc.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"
#include "sync/JobInfo.h"
#include "sync/JobQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class AttachmentSaveAsStoryTest : public frametest::PlanStoryTest {
protected:
    // StartOnTaskRow on 資料, then the files attached to 資料 and the plan saved
    // with Ctrl+S; `task` is 資料.
    void StartOnSavedPapers(const std::map<std::string, std::string>& files, CTask*& task)
    {
        task = StartOnTaskRow(L"資料");
        ASSERT_NE(task, nullptr);
        ASSERT_NO_FATAL_FAILURE(AttachFiles(task, files));
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        for (int i = 0; i < 200 && Doc()->IsModified(); ++i)
            RunLoop(50);
        ASSERT_FALSE(Doc()->IsModified());
    }
    // Answers the program's windows while it runs: a file chooser with
    // `chosen`, a box read into `seen` and answered with Yes when it offers
    // a download (`download`), else closed.
    void Answering(const QString& chosen, bool download = false)
    {
        watchdog_.stop();
        chosen_ = chosen;
        accepting_.clear();
        answers_.setInterval(10);
        QObject::disconnect(&answers_, nullptr, nullptr, nullptr);
        QObject::connect(&answers_, &QTimer::timeout, [this, download]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                frametest::AnswerFileChooser(chooser, chosen_, accepting_);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen_.push_back(box->text().toStdWString());
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                if (download && yes != nullptr && box->text().contains(QStringLiteral("ダウンロードしますか")))
                    yes->click();
                else
                    box->close();
            } else if (modal != nullptr) {
                seen_.push_back(modal->windowTitle().toStdWString());
                modal->close();
            }
        });
        answers_.start();
    }

    // Opens the task file through the 開く command, the chooser answered
    // with its path.
    void OpenThroughTheMenu(const std::filesystem::path& path)
    {
        Answering(QString::fromStdString(path.string()));
        ASSERT_TRUE(Trigger(frame::kIdFileOpen));
        // The chooser is answered from the event loop: on a busy machine
        // that takes more than one turn.
        for (int i = 0; i < 200 && PapersOf(path) == nullptr; ++i)
            RunLoop(50);
        answers_.stop();
        std::string shown;
        for (const std::wstring& text : seen_)
            shown += "\n" + Utf8FromWide(text);
        ASSERT_NE(PapersOf(path), nullptr) << path << " did not open; shown:" << shown;
    }
    // The task "資料" of the open file at the path, or null.
    CTask* PapersOf(const std::filesystem::path& path) const
    {
        for (const auto& [node, record] : Doc()->file_infos)
            if (node != nullptr && record.path == WidePath(path.string()))
                return FindBelow(const_cast<CTask*>(node), L"資料");
        return nullptr;
    }
    // Opens the one attachment of "資料" of the file at the path with a
    // double click: the working copy the desktop was handed (empty when
    // none), and the list it was opened from.
    std::string OpenFirstAttachment(const std::filesystem::path& file, testsupport::RecordingUrlHandler& desktop,
                                    CAttachmentListCtrl*& list)
    {
        CTask* papers = PapersOf(file);
        EXPECT_NE(papers, nullptr) << file;
        if (papers == nullptr)
            return std::string();
        Click(papers);
        list = AttachmentList();
        EXPECT_NE(list, nullptr);
        if (list == nullptr || list->topLevelItemCount() != 1)
            return std::string();
        desktop.opened.clear();
        DoubleClickAttachment(list, 0);
        EXPECT_EQ(desktop.opened.size(), 1u);
        return desktop.opened.empty() ? std::string() : desktop.opened.back().toLocalFile().toStdString();
    }

    QTimer answers_;
    QString chosen_;
    QPointer<QFileDialog> accepting_;
    std::vector<std::wstring> seen_;
};

// Four files attached and saved, then 名前を付けて保存 into the plan's own
// folder and into another: each copy has its attachment folder, and a double
// click on each row opens the attachment with its bytes, without a box; the
// file the copy was made from keeps its store as it was.
TEST_F(AttachmentSaveAsStoryTest, ASavedAsCopyOpensEveryAttachment)
{
    const std::map<std::string, std::string> files = {
        {"a.txt", "first"}, {"b.csv", "1,2,3"}, {"c.pdf", "%PDF-1.4 ..."}, {"d.png", "\x89PNG..."}};
    CTask* task = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnSavedPapers(files, task));
    const std::filesystem::path docs = env_.tmp / "docs";
    const std::filesystem::path other = env_.tmp / "other";
    ASSERT_EQ(std::distance(std::filesystem::recursive_directory_iterator(docs / "plan(attachment)"),
                            std::filesystem::recursive_directory_iterator()),
              8) << "four folders named by id, one file in each";

    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    struct Case {
        const char* what;
        std::filesystem::path copy;
    };
    std::filesystem::create_directories(other);
    const Case cases[] = {{"into the same folder", docs / "plan3.xhc5"}, {"into another folder", other / "plan4.xhc5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.clear();
        desktop.opened.clear();
        const std::filesystem::path from = NativePath(Doc()->GetFileInfo(task).path);
        const std::filesystem::path fromStore = from.parent_path() / (from.stem().string() + "(attachment)");
        std::map<std::string, std::filesystem::file_time_type> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fromStore))
            before[entry.path().string()] = entry.last_write_time();

        Answering(QString::fromStdString(c.copy.string()));
        ASSERT_TRUE(Trigger(frame::kIdFileSaveAs));
        for (int i = 0; i < 200 && Doc()->GetFileInfo(task).path != WidePath(c.copy.string()); ++i)
            RunLoop(50);
        ASSERT_EQ(Doc()->GetFileInfo(task).path, WidePath(c.copy.string()));
        EXPECT_TRUE(std::filesystem::is_directory(c.copy.parent_path() / (c.copy.stem().string() + "(attachment)")));

        Click(task);
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 4);
        for (int row = 0; row < 4; ++row) {
            EXPECT_FALSE(list->ShowsMissingIcon(row)) << row;
            DoubleClickAttachment(list, row);
        }
        answers_.stop();
        EXPECT_TRUE(seen_.empty()) << Utf8FromWide(seen_.front());
        ASSERT_EQ(desktop.opened.size(), 4u);
        for (const QUrl& url : desktop.opened) {
            const std::string path = url.toLocalFile().toStdString();
            const std::string name = std::filesystem::path(path).filename().string();
            ASSERT_TRUE(files.count(name)) << path;
            EXPECT_EQ(testsupport::ReadFile(path), files.at(name)) << name;
        }
        std::map<std::string, std::filesystem::file_time_type> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fromStore))
            after[entry.path().string()] = entry.last_write_time();
        EXPECT_EQ(after, before) << "the old file keeps its store";
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The plan with alpha.txt is saved under another name, and a copy of it
// made by hand (the same file id) lies in a third folder; all three files
// are open. The working copy opened through the saved copy is edited: the
// plan and the hand-made copy each open their own bytes and offer nothing
// to write back, while the saved copy stores its edit through
// 編集ファイル更新 and the other two keep their attachment.
TEST_F(AttachmentSaveAsStoryTest, CopiesOfAPlanNeverShareAWorkingCopy)
{
    const std::string own = "alpha as attached.\n";
    CTask* task = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnSavedPapers({{"alpha.txt", own}}, task));
    const std::filesystem::path docs = env_.tmp / "docs";
    const std::filesystem::path saved = env_.tmp / "other/plan.xhc5";
    const std::filesystem::path byHand = env_.tmp / "byhand/plan.xhc5";
    std::filesystem::create_directories(saved.parent_path());
    std::filesystem::create_directories(byHand.parent_path());
    std::filesystem::copy(docs / "plan.xhc5", byHand);
    std::filesystem::copy(docs / "plan(attachment)", byHand.parent_path() / "plan(attachment)",
                          std::filesystem::copy_options::recursive);

    Answering(QString::fromStdString(saved.string()));
    ASSERT_TRUE(Trigger(frame::kIdFileSaveAs));
    for (int i = 0; i < 200 && Doc()->GetFileInfo(task).path != WidePath(saved.string()); ++i)
        RunLoop(50);
    answers_.stop();
    ASSERT_EQ(Doc()->GetFileInfo(task).path, WidePath(saved.string()));
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(docs / "plan.xhc5"));
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(byHand));
    seen_.clear(); // the box that tells of the hand-made copy's file id

    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    const auto open = [&](const std::filesystem::path& file, CAttachmentListCtrl*& list) {
        return OpenFirstAttachment(file, desktop, list);
    };

    CAttachmentListCtrl* list = nullptr;
    const std::string edited = open(saved, list);
    ASSERT_FALSE(edited.empty());
    const std::string edit = "alpha as edited through the copy saved under a new name\n";
    testsupport::WriteFile(edited, edit);

    std::map<std::string, AttachmentInfo> before;
    for (const std::filesystem::path& file : {docs / "plan.xhc5", byHand}) {
        SCOPED_TRACE(file.string());
        CTask* papers = PapersOf(file);
        ASSERT_NE(papers, nullptr);
        before[file.string()] = papers->attachments.at(0);
        const std::string copy = open(file, list);
        ASSERT_FALSE(copy.empty());
        EXPECT_NE(copy, edited);
        EXPECT_EQ(testsupport::ReadFile(copy), own) << "its own bytes";
        EXPECT_FALSE(OffersWriteBack(list, false)) << "nothing to write back";
    }

    ASSERT_FALSE(open(saved, list).empty());
    EXPECT_TRUE(OffersWriteBack(list, true));
    RunLoop(30);
    std::wstring stored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, task, 0));
    EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), edit) << "the edit is stored where it was made";
    for (const std::filesystem::path& file : {docs / "plan.xhc5", byHand}) {
        SCOPED_TRACE(file.string());
        CTask* papers = PapersOf(file);
        ASSERT_NE(papers, nullptr);
        ASSERT_EQ(papers->attachments.size(), 1u);
        EXPECT_EQ(papers->attachments[0], before[file.string()]);
        ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, papers, 0));
        EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), own);
    }
    EXPECT_TRUE(seen_.empty()) << Utf8FromWide(seen_.front());
}

// alpha.txt of the saved plan is opened and edited, and the plan is saved
// under another name before the edit is written back. 編集ファイル更新 of
// the plan under its new name stores the edit into its own store; the plan
// at the old path, opened again, opens its own bytes and offers nothing to
// write back.
TEST_F(AttachmentSaveAsStoryTest, AnEditNotYetWrittenBackFollowsThePlanSavedUnderANewName)
{
    const std::string own = "alpha as attached.\n";
    CTask* task = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnSavedPapers({{"alpha.txt", own}}, task));
    const std::filesystem::path docs = env_.tmp / "docs";
    const std::filesystem::path saved = env_.tmp / "other/plan.xhc5";
    std::filesystem::create_directories(saved.parent_path());

    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    CAttachmentListCtrl* list = nullptr;
    const std::string edited = OpenFirstAttachment(docs / "plan.xhc5", desktop, list);
    ASSERT_FALSE(edited.empty());
    const std::string edit = "alpha as edited before the plan was saved under a new name\n";
    testsupport::WriteFile(edited, edit);
    EXPECT_TRUE(OffersWriteBack(list, false)) << "the edit waits";

    Answering(QString::fromStdString(saved.string()));
    ASSERT_TRUE(Trigger(frame::kIdFileSaveAs));
    for (int i = 0; i < 200 && Doc()->GetFileInfo(task).path != WidePath(saved.string()); ++i)
        RunLoop(50);
    answers_.stop();
    ASSERT_EQ(Doc()->GetFileInfo(task).path, WidePath(saved.string()));

    Click(task);
    list = AttachmentList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(OffersWriteBack(list, true)) << "the edit waits for the plan under its new name";
    RunLoop(30);
    std::wstring stored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, task, 0));
    EXPECT_EQ(NativePath(stored).rfind(std::string(env_.tmp / "other/plan(attachment)/"), 0), 0u)
        << NativePath(stored);
    EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), edit);

    ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(docs / "plan.xhc5"));
    CTask* original = PapersOf(docs / "plan.xhc5");
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->attachments.size(), 1u);
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, original, 0));
    EXPECT_EQ(testsupport::ReadFile(NativePath(stored)), own);
    const std::string copy = OpenFirstAttachment(docs / "plan.xhc5", desktop, list);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(testsupport::ReadFile(copy), own) << "its own bytes";
    EXPECT_FALSE(OffersWriteBack(list, false)) << "nothing to write back";
    EXPECT_TRUE(seen_.empty()) << Utf8FromWide(seen_.front());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A picture and a text are attached and saved; the 添付 page shows the
// picture's icon and preview, and its 識別番号 line names the id once, whole
// or ending in "…" with the whole id in its tip. The stored picture is then
// removed behind the program's back: once the user comes back to the task,
// its row shows the missing icon and the preview no picture.
TEST_F(AttachmentSaveAsStoryTest, ThePageShowsEachIdOnceAndAFileGoneFromTheStoreAsMissing)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"資料");
    MakeTask(plan.get(), L"別件");
    StartOn(plan);
    CTask* task = Find(L"資料");
    CTask* other = Find(L"別件");
    ASSERT_NE(task, nullptr);
    ASSERT_NE(other, nullptr);
    Click(task);
    const std::filesystem::path picture = env_.tmp / "sources/pic.png";
    std::filesystem::create_directories(picture.parent_path());
    QImage image(200, 100, QImage::Format_RGB32);
    const QColor blue(40, 120, 200);
    image.fill(blue);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    std::vector<std::wstring> paths = {WidePath(picture.string())};
    testsupport::WriteFile(env_.tmp / "sources/alpha.txt", "alpha\n");
    paths.push_back(WidePath(env_.tmp / "sources/alpha.txt"));
    ASSERT_EQ(attach::AddFiles(*Doc(), task, paths), 2);
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    for (int i = 0; i < 200 && Doc()->IsModified(); ++i)
        RunLoop(50);
    ASSERT_FALSE(Doc()->IsModified());

    Click(task);
    CAttachmentListCtrl* list = AttachmentList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    auto* page = qobject_cast<QWidget*>(list->parent());
    ASSERT_NE(page, nullptr);
    const auto previewCentre = [page]() {
        // The preview box: 85 × 64 at the page's lower left corner.
        return page->grab().toImage().pixelColor(42, page->height() - 34);
    };
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !list->ShowsPendingIcon(0); }, 10000));
    EXPECT_FALSE(list->ShowsMissingIcon(0));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return previewCentre() == blue; }, 10000));

    auto* identity = page->findChild<QLabel*>(QStringLiteral("value1318"));
    ASSERT_NE(identity, nullptr);
    ASSERT_TRUE(identity->isVisible());
    const QString id = QString::fromStdWString(GuidToNewWString(task->attachments[0].id));
    const QString shown = identity->text();
    EXPECT_EQ(shown.count(id.left(8)), 1) << shown.toStdString();
    EXPECT_LE(identity->fontMetrics().horizontalAdvance(shown), identity->width()) << shown.toStdString();
    if (shown != id) {
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(identity->toolTip(), id);
    }

    std::wstring stored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, task, 0));
    ASSERT_EQ(::unlink(NativePath(stored).c_str()), 0);
    Click(other);
    Click(task);
    list = AttachmentList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return list->ShowsMissingIcon(0); }, 10000));
    EXPECT_FALSE(list->ShowsMissingIcon(1));
    EXPECT_NE(previewCentre(), blue) << "no picture of a file that is not there";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// On the second computer a synchronised plan lists an attachment whose file
// never came: the double click asks, in plain words, whether to download it
// now; Yes queues its download, and no error report shows.
TEST_F(AttachmentSaveAsStoryTest, AMissingAttachmentOffersItsDownload)
{
    CTask* task = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnSavedPapers({{"report.txt", "from the first computer"}}, task));
    CAttachmentListCtrl* list = AttachmentList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);

    // The plan is synchronised and the program online; the attachment's
    // file is not here.
    OpenFileInfo& record = Doc()->GetFileInfo(task);
    record.inet = true;
    record.server = L"descriptor";
    if (!Frame()->IsOnline()) {
        ASSERT_TRUE(Trigger(frame::kIdNetSync));
    }
    ASSERT_TRUE(Frame()->IsOnline());
    ASSERT_NE(Doc()->job_queue, nullptr);
    std::wstring stored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, task, 0));
    ASSERT_EQ(::unlink(NativePath(stored).c_str()), 0);

    testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
    Answering(QString(), true);
    DoubleClickAttachment(list, 0);
    RunLoop(50);
    answers_.stop();

    int offers = 0;
    for (const std::wstring& text : seen_) {
        offers += text.rfind(L"添付ファイル \"report.txt\" はこのコンピュータにありません。", 0) == 0 ? 1 : 0;
        EXPECT_EQ(text.find(L"一時ファイルの作成に失敗しました"), std::wstring::npos) << Utf8FromWide(text);
    }
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(desktop.opened.empty());
    bool queued = false;
    CJobQueue& jobs = *Doc()->job_queue;
    jobs.Lock();
    for (const CJobInfo& job : jobs.Entries())
        queued = queued || (job.direction == kJobDownload && job.object_id == task->attachments[0].id);
    jobs.Unlock();
    EXPECT_TRUE(queued) << "Yes queues the download";
}

} // namespace
