// Renders the main window (1280 × 800) with the sample task file open and
// writes "main-window.png" and "task-property.png" (the property pane with
// each page of the task property) into the folder given as the only argument,
// then the splash window, the About box and the update dialog offering a
// newer version ("splash.png", "about-box.png", "update-dialog.png"), and a
// printed page of the sample file with its print preview ("print-page.png",
// "print-preview.png"), the holiday settings and the preset import
// ("holiday-dialog.png", "holiday-presets.png"). Runs
// in a throw-away settings and data folder; scripts/screenshot starts it on
// the offscreen platform.
#include "shell/frame/AboutDlg.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"

#include "dialogs/DlgDayValue.h"
#include "dialogs/DlgDayValueImport.h"
#include "dialogs/DlgUpdate.h"

#include "panes/Property.h"
#include "panes/PropertySelector.h"

#include "view/AppPrinter.h"
#include "view/ChartPrinter.h"
#include "view/VornView.h"

#include "document/DocumentHost.h"
#include "document/SampleTaskFile.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/ConfigDefaults.h"
#include "model/Task.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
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

    // Printing: the first page of the sample file as printed (A4 landscape
    // at 100 dpi) and the print preview around it.
    {
        CProfile& store = app.GetProfile();
        const std::pair<const wchar_t*, const wchar_t*> options[] = {
            {L"AutoRange", L"true"}, {L"Column", L"62"}, {L"Row", L"40"},
            {L"ColumnWidth1", L"300"}, {L"ColumnWidth2", L"60"}};
        for (const auto& [key, value] : options)
            store.SetString(L"Print.Current", key, value);
        app.PrinterLoadOptions();
        doc.ClearSelection();
        doc.SelectTask(doc.FindFileByPath(sample));
        CVornView* view = frame.Views() ? frame.Views()->ActiveView() : nullptr;
        if (view == nullptr && frame.Views() != nullptr)
            view = frame.Views()->View(0);
        if (view == nullptr) {
            std::fprintf(stderr, "no view to print\n");
            return 1;
        }
        const int pages = view->OnPreparePrinting(true, nullptr);
        view->OnBeginPrinting();
        QImage page(1169, 827, QImage::Format_RGB32);
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        page.fill(Qt::white);
        view->Printer().SetPageRect(page);
        QPainter painter(&page);
        view->Printer().PrintPage(painter, page, 1);
        painter.end();
        const QString pagePath = dir.absoluteFilePath(QStringLiteral("print-page.png"));
        if (pages < 1 || !page.save(pagePath)) {
            std::fprintf(stderr, "cannot write %s\n", pagePath.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", pagePath.toLocal8Bit().constData());
        QPrintPreviewDialog preview(&GetAppPrinter(), &frame);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [view, pages](QPrinter* target) { view->OnPrintPages(*target, 1, pages); });
        preview.resize(1100, 760);
        preview.show();
        if (!save(preview, "print-preview.png"))
            return 1;
        preview.close();
        view->OnEndPrinting();
    }

    // The holiday settings with a few rules, one selected, and the preset
    // import with two presets.
    {
        std::vector<DayValue> rules(4);
        rules[0].week = 0;
        rules[0].name = L"日曜";
        rules[1].week = 6;
        rules[1].name = L"土曜";
        rules[1].value = 0.5;
        rules[2].begin = rules[2].end = DateValue::FromDate(2026, 1, 1);
        rules[2].name = L"元日";
        rules[3].begin = DateValue::FromDate(2026, 8, 13);
        rules[3].end = DateValue::FromDate(2026, 8, 16);
        rules[3].name = L"夏季休暇";
        CCalendar calendar;
        calendar.SetRules(&rules);
        CDlgDayValue holidays(&doc, &frame);
        holidays.SetCalendar(&calendar);
        holidays.SetTaskCalendarMode(true);
        holidays.show();
        holidays.Work().Row(2).selected = true;
        holidays.RefreshList();
        if (!save(holidays, "holiday-dialog.png"))
            return 1;
        CDlgDayValueImport presets(&frame);
        std::vector<CalendarPtr> offered;
        for (const wchar_t* name : {L"日本の祝日 2026", L"会社の休日 2026"}) {
            offered.push_back(std::make_shared<CCalendar>());
            offered.back()->name = name;
        }
        presets.SetPresets(offered);
        presets.show();
        presets.List()->item(1)->setCheckState(Qt::Checked);
        if (!save(presets, "holiday-presets.png"))
            return 1;
    }
    return 0;
}
