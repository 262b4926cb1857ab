// Renders the main window (1280 × 800) with the sample task file open and
// writes "main-window.png" and "task-property.png" (the property pane with
// each page of the task property) into the folder given as the only argument,
// then the splash window, the About box and the update dialog offering a
// newer version ("splash.png", "about-box.png", "update-dialog.png"), and
// the attachment page with two files attached to the selected task and the
// file page of its file ("attachment-page.png", "file-page.png"). Runs
// in a throw-away settings and data folder; scripts/screenshot starts it on
// the offscreen platform.
#include "shell/frame/AboutDlg.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"

#include "dialogs/DlgUpdate.h"

#include "panes/AttachmentListCtrl.h"
#include "panes/PaneMessages.h"
#include "panes/PropPageAttachment.h"
#include "panes/PropPageFile.h"
#include "panes/Property.h"
#include "panes/PropertySelector.h"

#include "document/AttachmentFiles.h"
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
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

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

    // The attachment page with a picture and a text attached to the selected
    // task, and the file page of its file.
    if (CTask* task = doc.GetSelectedTask()) {
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(QColor(70, 130, 180));
        {
            QPainter p(&picture);
            p.fillRect(20, 20, 70, 45, QColor(250, 200, 60));
        }
        const QString png = home.path() + QStringLiteral("/夏の写真.png");
        const QString text = home.path() + QStringLiteral("/メモ.txt");
        picture.save(png);
        QFile memo(text);
        if (memo.open(QIODevice::WriteOnly))
            memo.write(QByteArray(3000, 'm'));
        memo.close();
        for (const QString& file : {png, text})
            VornApp::AddAttachmentFile(file.toStdWString(), false, task);
        doc.CommitTaskChange();
    }
    CPropPageAttachment attachments(&doc);
    attachments.resize(320, 300);
    attachments.show();
    attachments.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    attachments.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    for (int i = 0; i < 100 && attachments.List()->topLevelItemCount() > 0 &&
                    attachments.List()->ShowsPendingIcon(attachments.List()->topLevelItemCount() - 1);
         ++i) {
        QThread::msleep(20);
        QApplication::processEvents();
    }
    if (!save(attachments, "attachment-page.png"))
        return 1;
    CPropPageFile filePage(&doc);
    filePage.resize(320, filePage.TemplateSize().height());
    filePage.show();
    filePage.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    if (!save(filePage, "file-page.png"))
        return 1;
    return 0;
}
