// The CSV commands of the File menu in the running program, the file
// chooser answered and every window the program shows noted: a file that
// cannot be imported is explained in one box (no second, technical error
// report), and an export that had to replace characters the code page
// lacks says so in one box that names the task.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"
#include "tests/frame/FrameTestSupport.h"

#include "dialogs/DlgMsgBox.h"
#include "document/VornDoc.h"
#include "foundation/text/Cp932.h"
#include "tests/support/TestSupport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The commands of the File menu.
constexpr int kIdExportCsv = 32985;

class CsvCommandsStoryTest : public frametest::PlanStoryTest {
protected:
    // Runs the command with the file chooser answered with `path`; returns
    // the windows shown meanwhile: a message box as its text, the error
    // report as "error report: " and its report.
    std::vector<std::string> RunWithChooser(int id, const std::string& path)
    {
        watchdog_.stop();
        std::vector<std::string> shown;
        QPointer<QFileDialog> accepting;
        QTimer answers;
        answers.setInterval(20);
        QObject::connect(&answers, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                frametest::AnswerFileChooser(chooser, QString::fromStdString(path), accepting);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown.push_back(box->text().toStdString());
                box->close();
            } else if (auto* report = dynamic_cast<CDlgMsgBox*>(modal)) {
                shown.push_back("error report: " + Utf8FromWide(report->Report()));
                report->close();
            } else if (modal != nullptr) {
                shown.push_back("window: " + modal->windowTitle().toStdString());
                modal->close();
            }
        });
        answers.start();
        EXPECT_TRUE(Trigger(id));
        RunLoop(300);
        answers.stop();
        watchdog_.start();
        return shown;
    }
};

} // namespace

TEST_F(CsvCommandsStoryTest, AFileThatIsNotCodePage932IsExplainedInOneBox)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"取込先", true);
    StartOn(plan);
    Click(Find(L"取込先"));

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        // UTF-8 without a byte-order mark, as many editors save it.
        {"UTF-8 text", "\xE5\x90\x8D\xE7\xA7\xB0\nabc\n", "文字コードがShift-JIS(CP932)ではない"},
        {"no name heading", Cp932FromWide(L"タイトル\na\n"), "「名称」の列がありません"},
        {"an empty file", "", "ファイルが空です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = env_.tmp / "docs/in.csv";
        testsupport::WriteFile(path, c.bytes);
        const std::vector<std::string> shown = RunWithChooser(frame::kIdCsvImport, path);
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? std::string("nothing shown") : shown.back());
        EXPECT_EQ(shown[0].rfind("CSVファイルの読込みに失敗しました", 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find(c.reason), std::string::npos) << shown[0];
        EXPECT_TRUE(Find(L"取込先")->children.empty());
    }
}

TEST_F(CsvCommandsStoryTest, AnExportThatLostCharactersNamesTheTaskInOneBox)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"連絡", true);
    MakeTask(folder, L"\U00020BB7田さん \u2705 한국");
    MakeTask(folder, L"山田さん");
    StartOn(plan);
    Click(Find(L"山田さん"));

    const std::string path = env_.tmp / "docs/out.csv";
    const std::vector<std::string> shown = RunWithChooser(kIdExportCsv, path);
    ASSERT_TRUE(testsupport::Exists(path)) << "the export is written all the same";
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? std::string("nothing shown") : shown.back());
    EXPECT_NE(shown[0].find("1件"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("・\U00020BB7田さん \u2705 한국"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("山田さん"), std::string::npos) << "a task that kept its characters is not named";
}
