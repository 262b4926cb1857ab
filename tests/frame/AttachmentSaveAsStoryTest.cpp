// Attachments in the running program across Save As and across computers:
// a plan saved under a new name (in its folder or another) takes its
// attachments along, and a double click opens each with its bytes; an
// attachment of a synchronised plan that is not on this computer is told in
// plain words, with its download offered, instead of the error report.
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
#include "sync/JobInfo.h"
#include "sync/JobQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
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
    // The property pane's 添付 page shown, and its list of attachments.
    CAttachmentListCtrl* AttachmentList()
    {
        QDockWidget* pane = Frame()->Pane(frame::FramePane::Property);
        auto* tabs = pane->findChild<QTabBar*>(QStringLiteral("tabs1000"));
        if (tabs == nullptr)
            return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).startsWith(QStringLiteral("添付")))
                tabs->setCurrentIndex(i);
        RunLoop(30);
        for (CAttachmentListCtrl* candidate : pane->findChildren<CAttachmentListCtrl*>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    static void DoubleClickRow(CAttachmentListCtrl* list, int row)
    {
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << row;
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        RunLoop(30);
    }
    // A plan with the task "資料", started on, the task's row clicked; the
    // task, or null when its row is not there.
    CTask* StartOnPapersRow()
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        StartOn(plan);
        CTask* task = Find(L"資料");
        if (task != nullptr)
            Click(task);
        return task;
    }
    // Attaches the files to the task as the page's 追加... does.
    void AttachFiles(CTask* task, const std::map<std::string, std::string>& files)
    {
        std::vector<std::wstring> paths;
        for (const auto& [name, bytes] : files) {
            const std::string path = env_.tmp / ("sources/" + name);
            std::filesystem::create_directories(env_.tmp / "sources");
            testsupport::WriteFile(path, bytes);
            paths.push_back(WidePath(path));
        }
        ASSERT_EQ(attach::AddFiles(*Doc(), task, paths), static_cast<int>(files.size()));
        RunLoop(30);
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
    CTask* task = StartOnPapersRow();
    ASSERT_NE(task, nullptr);
    const std::map<std::string, std::string> files = {
        {"a.txt", "first"}, {"b.csv", "1,2,3"}, {"c.pdf", "%PDF-1.4 ..."}, {"d.png", "\x89PNG..."}};
    AttachFiles(task, files);
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_FALSE(Doc()->IsModified());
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
        RunLoop(50);
        ASSERT_EQ(Doc()->GetFileInfo(task).path, WidePath(c.copy.string()));
        EXPECT_TRUE(std::filesystem::is_directory(c.copy.parent_path() / (c.copy.stem().string() + "(attachment)")));

        Click(task);
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 4);
        for (int row = 0; row < 4; ++row) {
            EXPECT_FALSE(list->ShowsMissingIcon(row)) << row;
            DoubleClickRow(list, row);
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

// On the second computer a synchronised plan lists an attachment whose file
// never came: the double click asks, in plain words, whether to download it
// now; Yes queues its download, and no error report shows.
TEST_F(AttachmentSaveAsStoryTest, AMissingAttachmentOffersItsDownload)
{
    CTask* task = StartOnPapersRow();
    ASSERT_NE(task, nullptr);
    AttachFiles(task, {{"report.txt", "from the first computer"}});
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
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
    DoubleClickRow(list, 0);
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
