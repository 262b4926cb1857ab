// Renders the main window (1280 × 800) with the sample task file open and
// writes "main-window.png" and "task-property.png" (the property pane with
// each page of the task property) into the folder given as the only argument,
// then the splash window, the About box and the update dialog offering a
// newer version ("splash.png", "about-box.png", "update-dialog.png"), the
// transfer log with a few jobs ("transfer-log.png"), a colour button with
// its palette open ("colour-button.png"), the notice window
// ("notice-window.png"), the terms of use for agreement
// ("terms-of-use.png") and the spreadsheet export's file dialog
// ("excel-export-dialog.png"). Runs
// in a throw-away settings and data folder; scripts/screenshot starts it on
// the offscreen platform.
#include "shell/frame/AboutDlg.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"

#include "dialogs/DlgEula.h"
#include "dialogs/DlgExcelFile.h"
#include "dialogs/DlgNotify.h"
#include "dialogs/DlgUpdate.h"

#include "panes/BarLog.h"
#include "panes/ColorBtn.h"
#include "panes/ColorBtnDlg.h"
#include "panes/HelpTopics.h"
#include "panes/Property.h"
#include "panes/PropertySelector.h"

#include "document/DocumentHost.h"
#include "document/SampleTaskFile.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/ConfigDefaults.h"
#include "model/Task.h"
#include "sync/JobQueue.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "VORN_REGISTRY_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        ::setenv(name, folder.toLocal8Bit().constData(), 1);
    }
    QApplication qt(argc, argv);
    CVornApp app;
    // The distribution's defaults (colours, services) as the program reads
    // them beside itself; the script runs from the repository's root.
    LoadDefaultConfig(app.GetProfile(), QDir::current().absoluteFilePath(QStringLiteral("resources/distribution/")).toStdWString());
    folders::SetSettingsFolder((home.path() + QStringLiteral("/settings/")).toStdWString());
    QDir().mkpath(home.path() + QStringLiteral("/settings"));

    QtDocumentHost docHost;
    ScopedDocumentHost scopedDoc(docHost);
    CVornDoc doc;
    const std::wstring sample = VornApp::CreateSampleTaskFile();
    if (sample.empty() || !doc.OnOpenDocument(sample)) {
        std::fprintf(stderr, "the sample task file could not be opened\n");
        return 1;
    }
    MainFrame frame(&doc);
    docHost.SetFrame(&frame);
    frame.resize(1280, 800);
    frame.Create();
    frame.show();
    // The first task of the file is selected, as after a click.
    if (doc.current_file && !doc.current_file->children.empty()) {
        CTask* first = doc.current_file->children.front().get();
        doc.ClearSelection();
        doc.SelectTask(first);
    }
    frame.Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
    docHost.UpdateTitle(doc.GetTitle());
    frame.OnIdleTasks();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("main-window.png"));
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    if (!frame.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());

    // The property pane with the task property of the selected task, one
    // picture per page tab, side by side.
    QDockWidget* pane = frame.Pane(frame::FramePane::Property);
    auto* selector = pane ? dynamic_cast<CPropertySelector*>(pane->widget()) : nullptr;
    if (selector != nullptr && selector->PropertyAt(0) != nullptr) {
        CProperty* task = selector->PropertyAt(0);
        std::vector<QPixmap> shots;
        for (int i = 0; i < task->PageCount(); ++i) {
            task->SelectTab(i);
            QApplication::processEvents();
            shots.push_back(pane->grab());
        }
        task->SelectTab(0);
        QImage sheet(pane->width() * static_cast<int>(shots.size()), pane->height(), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (size_t i = 0; i < shots.size(); ++i)
            painter.drawPixmap(pane->width() * static_cast<int>(i), 0, shots[i]);
        painter.end();
        const QString property = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("task-property.png"));
        if (!sheet.save(property)) {
            std::fprintf(stderr, "cannot write %s\n", property.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", property.toLocal8Bit().constData());
    }
    // The program's own boxes.
    LoadTitleImage();
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    auto save = [&dir](QWidget& widget, const char* name) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QString path = dir.absoluteFilePath(QString::fromLatin1(name));
        if (!widget.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return false;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
        return true;
    };
    CSplashWnd::SetRunFlag(true);
    CSplashWnd::Show(&frame);
    if (CSplashWnd* splash = CSplashWnd::Instance(); splash == nullptr || !save(*splash, "splash.png"))
        return 1;
    CSplashWnd::Hide();
    CAboutDlg about(&frame);
    about.show();
    if (!save(about, "about-box.png"))
        return 1;
    CDlgUpdate update(&frame);
    update.SetMode(UpdateCheckState::Newer, L"5.11.0.0", L"https://update.kestrovia.example/vorn-5.11.0.0.deb");
    update.show();
    if (!save(update, "update-dialog.png"))
        return 1;

    // The transfer log over a queue of its own: one job in each state.
    {
        CJobQueue queue;
        struct Sample {
            const wchar_t* name;
            JobDirection direction;
            JobState state;
            uint32_t done, total;
            int32_t code;
        } samples[] = {
            {L"プロジェクト計画.xhc5", kJobDownload, kJobCompleted, 184320, 184320, 0},
            {L"議事録.pdf", kJobUpload, kJobRunning, 512000, 1536000, 0},
            {L"見積書.xlsx", kJobUpload, kJobQueued, 0, 0, 0},
            {L"写真.jpg", kJobDownload, kJobFailed, 0, 0, 12029},
        };
        for (const Sample& sample : samples) {
            CJobInfo job;
            job.Reset(sample.name, kJobCategoryAttachment, sample.direction, GUID_NULL);
            queue.AddOrder(job);
            job.state = sample.state;
            job.bytes_done = sample.done;
            job.bytes_total = sample.total;
            job.result_code = sample.code;
            job.progress_mode = 1;
            job.secure = sample.direction == kJobDownload ? 1 : 0;
            queue.UpdateJob(job, kJobChangeAll);
        }
        CBarLog log(&queue);
        log.resize(520, 150);
        log.show();
        QApplication::processEvents();
        log.RefreshWhenDue();
        if (!save(log, "transfer-log.png"))
            return 1;
    }
    // A colour button with its palette open below it.
    {
        QWidget owner;
        owner.resize(120, 40);
        CColorBtn button(&owner);
        button.setGeometry(8, 8, 80, 24);
        button.SetColor(0x00A0FFFF);
        owner.show();
        button.OnClicked();
        QApplication::processEvents();
        QWidget* palette = button.Palette();
        const QPixmap top = owner.grab();
        const QPixmap popup = palette->grab();
        QImage sheet(std::max(top.width(), 8 + popup.width()), 32 + popup.height() + 8, QImage::Format_RGB32);
        sheet.fill(owner.palette().color(QPalette::Window));
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, top);
        painter.drawPixmap(8, 32, popup);
        painter.setPen(Qt::gray);
        painter.drawRect(8, 32, popup.width() - 1, popup.height() - 1);
        painter.end();
        palette->close();
        const QString path = dir.absoluteFilePath(QStringLiteral("colour-button.png"));
        if (!sheet.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
    }
    // The notice, the terms and the export's file dialog; the terms and the
    // help pages come from the repository, which the script runs from.
    SetHelpFolder(QDir::current().absoluteFilePath(QStringLiteral("resources/help")).toStdWString());
    {
        CDlgNotify notice(&frame);
        notice.title = L"Vorn.5 をご利用いただきありがとうございます";
        notice.rich_text = "{\\rtf1\\ansi\\uc1 {\\b \\u26032?\\u27231?\\u33021?}\\par "
                           "\\u35443?\\u12375?\\u12367?\\u12399?\\u12371?\\u12385?\\u12425?: "
                           "https://vorn.example/news\\par "
                           "\\u12504?\\u12523?\\u12503?: help://howto_netsync.htm\\par}";
        notice.show();
        if (!save(notice, "notice-window.png"))
            return 1;
    }
    {
        CDlgEula terms;
        terms.SetTextPath(QDir::current().absoluteFilePath(QStringLiteral("resources/EULA.rtf")).toStdWString());
        terms.show();
        if (!save(terms, "terms-of-use.png"))
            return 1;
    }
    {
        CDlgExcelFile excel(&doc, L"sample");
        excel.setDirectory(home.path());
        excel.resize(720, 460);
        excel.show();
        if (!save(excel, "excel-export-dialog.png"))
            return 1;
    }
    return 0;
}
