// The progress of long work in the running program: Save As of a plan whose
// store holds many attachments, a CSV import of many rows, 一括移動 with the
// subfolders and 印刷プレビュー of many rows each show in the status bar how
// far they have come, painted while the work holds the event loop, and the
// bar goes with the work; what was posted to the window meanwhile comes
// after the work. Work that ends within a moment shows nothing.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/view/PrintTestSupport.h"

#include "dialogs/DlgMoveAll.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/VornStatusBar.h"

#include "foundation/base/Clock.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "model/AttachmentInfo.h"
#include "view/ViewCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The program's clock whose tick moves on by `step` ms at every reading
// (40: the work's display shows and is painted again as the work goes on;
// 0: the work ends within a moment, however long it takes); the date and
// time stay the system's.
class SteppingClock : public Clock {
public:
    SteppingClock(Clock& system, uint64_t step) : system_(system), step_(step) {}
    int64_t NowUnixMs() override { return system_.NowUnixMs(); }
    uint64_t TickMs() override { return tick_ += step_; }

private:
    Clock& system_;
    uint64_t step_;
    uint64_t tick_ = 1000000;
};

// What the status bar painted while it showed work (a paint without it
// after such paints is noted as {"", -1}: the display ended), and whether
// an event posted at its first such paint reached its receiver while the
// work was still shown.
class WorkPaints : public QObject {
public:
    struct Paint {
        QString text;
        int percent;
    };

    explicit WorkPaints(VornStatusBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
    ~WorkPaints() override { bar_->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != bar_ || event->type() != QEvent::Paint)
            return false;
        if (bar_->IsShowingWork()) {
            paints.push_back({bar_->PaneText(), bar_->WorkPercent()});
            if (!posted) {
                posted = true;
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            }
        } else if (!paints.empty() && paints.back().percent >= 0) {
            paints.push_back({QString(), -1}); // the display ended
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        delivered = true;
        delivered_during_work = bar_->IsShowingWork();
        return true;
    }

    std::vector<Paint> paints;
    bool posted = false;
    bool delivered = false;
    bool delivered_during_work = false;

private:
    VornStatusBar* bar_;
};

constexpr int kAttachments = 300;
constexpr int kTasks = 3000;
constexpr int kRows = 3000;

class MainFrameProgressTest : public frametest::PlanStoryTest {
protected:
    // The plan: 添付 holding kAttachments stored files (each laid straight
    // into the store beside the plan), the empty folder 取込, and the open
    // folder 作業 with kTasks planned tasks in open subfolders of 100.
    void StartOnLargePlan()
    {
        TaskPtr plan = NewPlan();
        CTask* attached = MakeTask(plan.get(), L"添付");
        MakeTask(plan.get(), L"取込", true);
        CTask* work = MakeTask(plan.get(), L"作業", true);
        CTask* sub = nullptr;
        for (int i = 0; i < kTasks; ++i) {
            if (i % 100 == 0)
                sub = MakeTask(work, L"組" + std::to_wstring(i / 100), true);
            CTask* task = MakeTask(sub, L"仕事" + std::to_wstring(i));
            task->begin = DateValue::Today() + static_cast<double>(i % 30);
            task->end = task->begin + 2.0;
        }
        const std::filesystem::path store = env_.tmp / "docs/plan(attachment)";
        for (int i = 0; i < kAttachments; ++i) {
            AttachmentInfo record;
            record.InitNew();
            const std::string name = "file" + std::to_string(i) + ".txt";
            record.name = WidePath(name);
            const std::string bytes(100 + i, static_cast<char>('a' + i % 26));
            record.size = static_cast<uint32_t>(bytes.size());
            const std::filesystem::path folder = store / NativePath(GuidToWString(record.id));
            std::filesystem::create_directories(folder);
            testsupport::WriteFile((folder / name).string(), bytes);
            ::chmod((folder / name).c_str(), 0444);
            stored_[(std::filesystem::path(NativePath(GuidToWString(record.id))) / name).string()] = bytes;
            attached->AddAttachment(record);
        }
        StartOn(plan);
    }

    // Runs the work with the clock's tick stepping (or standing still), the
    // file choosers answered with `chosen` and the boxes closed.
    void Run(const std::function<void()>& work, const std::string& chosen, bool stepping)
    {
        watchdog_.stop();
        QPointer<QFileDialog> accepting;
        QTimer answers;
        answers.setInterval(20);
        QObject::connect(&answers, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                frametest::AnswerFileChooser(chooser, QString::fromStdString(chosen), accepting);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes_.push_back(box->text().toStdString());
                box->close();
            }
        });
        answers.start();
        SteppingClock clock(CurrentClock(), stepping ? 40 : 0);
        SetCurrentClock(&clock);
        work();
        SetCurrentClock(nullptr);
        RunLoop(200);
        answers.stop();
        watchdog_.start();
    }

    std::map<std::string, std::string> stored_; // the store's files by place
};

} // namespace

TEST_F(MainFrameProgressTest, LongWorkShowsItsProgressWhileItRunsAndQuickWorkNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnLargePlan());
    const std::filesystem::path csv = env_.tmp / "rows.csv";
    {
        std::wstring text = L"名称,フォルダ\n";
        for (int i = 0; i < kRows; ++i)
            text += L"行" + std::to_wstring(i) + L",C" + std::to_wstring(i / 1000) + L"\n";
        testsupport::WriteFile(csv.string(), Cp932FromWide(text));
    }
    FakePrintHost print;
    ScopedPrintHost scopedPrint(print);
    frame::SetDialogRunner([](QDialog& dialog) {
        auto* move = dynamic_cast<CDlgMoveAll*>(&dialog);
        if (move == nullptr)
            return dialog.exec(); // the file choosers, answered by Run
        move->show();
        move->DaysEdit()->setValue(1);
        move->SubfolderCheck()->setChecked(true);
        QTest::mouseClick(move->RunButton(), Qt::LeftButton);
        return move->result();
    });

    struct Case {
        const char* what;
        const wchar_t* row;   // the row selected first
        int command;
        std::string chosen;   // a file chooser's answer
        const char* text;     // the work's words in the status bar
        int total;            // its steps
        bool stepping;        // the work takes its time
        std::function<void()> check;
    };
    const std::filesystem::path copy = env_.tmp / "docs/copy.xhc5";
    const std::filesystem::path quick = env_.tmp / "docs/quick.xhc5";
    const Case cases[] = {
        {"一括移動 with the subfolders", L"作業", 32910, "", "予定日を移動しています...", kTasks + kTasks / 100, true,
         [&]() {
             const CTask* first = Find(L"仕事0");
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->begin, DateValue::Today() + 1.0);
         }},
        {"印刷プレビュー of many rows", L"作業", viewcmd::kPrintPreview, "", "印刷プレビューを作成しています...", 0, true,
         [&]() { EXPECT_EQ(print.previews, 1); }},
        {"Save As of a large store", L"添付", frame::kIdFileSaveAs, copy.string(), "添付ファイルをコピーしています...",
         kAttachments, true,
         [&]() {
             std::map<std::string, std::string> copied;
             const std::filesystem::path store = env_.tmp / "docs/copy(attachment)";
             for (const auto& entry : std::filesystem::recursive_directory_iterator(store))
                 if (entry.is_regular_file())
                     copied[std::filesystem::relative(entry.path(), store).string()] =
                         testsupport::ReadFile(entry.path().string());
             EXPECT_EQ(copied, stored_) << "every stored file, byte for byte";
         }},
        {"quick work", L"添付", frame::kIdFileSaveAs, quick.string(), "添付ファイルをコピーしています...", kAttachments,
         false, []() {}},
        {"a CSV import of many rows", L"取込", frame::kIdCsvImport, csv.string(), "CSVファイルを取り込んでいます...",
         kRows, true,
         [&]() {
             CTask* into = Find(L"取込");
             ASSERT_NE(into, nullptr);
             EXPECT_EQ(into->children.size(), 3u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTask* row = Find(c.row);
        ASSERT_NE(row, nullptr);
        RunLoop(100);
        Click(row);
        ASSERT_EQ(Doc()->GetSelectedTask(), row) << "the row is selected";
        WorkPaints paints(Frame()->StatusBar());
        Run([&]() { EXPECT_TRUE(Trigger(c.command)); }, c.chosen, c.stepping);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        c.check();

        EXPECT_FALSE(Frame()->StatusBar()->IsShowingWork()) << "the display goes with the work";
        EXPECT_FALSE(Frame()->StatusBar()->PaneText().startsWith(QString::fromUtf8(c.text)));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (!c.stepping) {
            EXPECT_TRUE(paints.paints.empty()) << paints.paints.front().text.toStdString();
            continue;
        }
        // One display or more (the preview makes its pages again once it
        // shows), each rising to its last step and painted away at its end.
        ASSERT_GE(paints.paints.size(), 3u);
        EXPECT_EQ(paints.paints.back().percent, -1) << "the display is painted away";
        int percent = 0;
        for (const WorkPaints::Paint& paint : paints.paints) {
            if (paint.percent < 0) {
                EXPECT_EQ(percent, 100) << "the last step is painted";
                percent = 0;
                continue;
            }
            EXPECT_TRUE(paint.text.startsWith(QString::fromUtf8(c.text))) << paint.text.toStdString();
            if (c.total > 0) {
                EXPECT_TRUE(paint.text.endsWith(QStringLiteral("/ %1").arg(c.total))) << paint.text.toStdString();
            }
            EXPECT_GE(paint.percent, percent);
            percent = paint.percent;
        }
        EXPECT_TRUE(paints.delivered);
        EXPECT_FALSE(paints.delivered_during_work) << "the window's events wait for the work";
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
