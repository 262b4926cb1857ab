// Renders the main window (1280 × 800) with the sample task file open and
// writes "main-window.png", "list-rename.png" (the in-place editor open),
// "list-context-menu.png" and "task-property.png" (the property pane with
// each page of the task property) into the folder given as the only argument,
// then one picture of each of the program's other windows: the splash
// window, the About box, the dialogs and the panes, each named after it
// ("about-box.png", "options-dialog.png", "todo-pane.png", ...). Runs in a
// throw-away settings and data folder; scripts/screenshot starts it on the
// offscreen platform.
#include "shell/FileDialogFolder.h"
#include "document/DocChange.h"
#include "shell/QtTranslations.h"
#include "shell/frame/AboutDlg.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"

#include "dialogs/DlgDayValue.h"
#include "dialogs/DlgDayValueImport.h"
#include "dialogs/DlgEula.h"
#include "dialogs/DlgExcelFile.h"
#include "dialogs/DlgMobileQRcode.h"
#include "dialogs/DlgMoveAll.h"
#include "dialogs/DlgMsgBox.h"
#include "dialogs/DlgNotify.h"
#include "dialogs/DlgPrivilegeEdit.h"
#include "dialogs/DlgReminderNotify.h"
#include "dialogs/DlgReservation.h"
#include "dialogs/DlgServerSetting.h"
#include "dialogs/DlgServerSettingEx.h"
#include "dialogs/DlgTaskColor.h"
#include "dialogs/DlgTaskFilter.h"
#include "dialogs/DlgTaskFilterSet.h"
#include "dialogs/DlgUpdate.h"
#include "dialogs/OptionsHost.h"
#include "dialogs/VornOption.h"

#include "panes/AttachmentListCtrl.h"
#include "panes/BarLog.h"
#include "panes/ColorBtn.h"
#include "panes/ColorBtnDlg.h"
#include "panes/HelpTopics.h"
#include "panes/PaneMessages.h"
#include "panes/PropPageAttachment.h"
#include "panes/PropPageDetails.h"
#include "panes/PropPageFile.h"
#include "panes/PropPageMisc.h"
#include "panes/Property.h"
#include "panes/PropertySelector.h"

#include "view/AppPrinter.h"
#include "view/ChartPrinter.h"
#include "view/DlgEditValuePopup.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include "document/AttachmentFiles.h"
#include "document/DocumentHost.h"
#include "document/SampleTaskFile.h"
#include "document/VornDoc.h"
#include "sync/JobQueue.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/ConfigDefaults.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TodoThreshold.h"
#include "model/UserNameList.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The steps share one document, one frame and one profile, so each of them works on the selection
// and settings that the earlier ones left. The first picture that cannot be written ends the run
// with 1 and leaves the pictures already made; a wrong number of arguments gives 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Declared before all the other objects, so it is destroyed last: the folder with the settings
    // and data goes only after the window, the document and the application have ended.
    QTemporaryDir home;
    // Each variable gets a subfolder of its own, named after it. They are set before QApplication
    // and the program's own objects exist, so whatever those look up at their start already lies
    // in the throw-away folder.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "VORN_REGISTRY_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        ::setenv(name, folder.toLocal8Bit().constData(), 1);
    }
    QApplication qt(argc, argv);
    // Qt's own dialogs in Japanese, as the program loads them.
    InstallQtTranslations();
    CVornApp app;
    // The distribution's defaults (colours, services) as the program reads
    // them beside itself; the script runs from the repository's root.
    LoadDefaultConfig(app.GetProfile(), QDir::current().absoluteFilePath(QStringLiteral("resources/distribution/")).toStdWString());
    folders::SetSettingsFolder((home.path() + QStringLiteral("/settings/")).toStdWString());
    QDir().mkpath(home.path() + QStringLiteral("/settings"));

    // The host comes before the document and learns of the frame only later, through SetFrame,
    // because the frame itself is built from the document.
    QtDocumentHost docHost;
    ScopedDocumentHost scopedDoc(docHost);
    CVornDoc doc;
    const std::wstring sample = VornApp::CreateSampleTaskFile();
    // The empty path is tested first, so the document is never asked to open a sample that was not
    // created.
    if (sample.empty() || !doc.OnOpenDocument(sample)) {
        std::fprintf(stderr, "the sample task file could not be opened\n");
        return 1;
    }
    // The file's calendar reads the default calendar that ships beside the
    // program (free weekends and holidays), as on a fresh installation.
    const std::wstring shippedCalendar =
        QDir::current().absoluteFilePath(QStringLiteral("resources/distribution/calendar.ini")).toStdWString();
    // A record without a calendar is passed over. The path hangs on the current folder, so a run
    // started elsewhere than the repository's root stops here when a file has a calendar.
    for (auto& [node, record] : doc.file_infos)
        if (record.calendar && !record.calendar->LoadFile(shippedCalendar)) {
            std::fprintf(stderr, "resources/distribution/calendar.ini could not be read\n");
            return 1;
        }
    // The frame is given the document's address and is declared after it, so it is destroyed
    // before the document it shows.
    MainFrame frame(&doc);
    docHost.SetFrame(&frame);
    frame.resize(1280, 800);
    frame.Create();
    frame.show();
    // The first task of the file is selected, as after a click.
    if (doc.current_file && !doc.current_file->children.empty()) {
        CTask* first = doc.current_file->children.front().get();
        // The old selection is dropped first, so that the pictures show this one task as selected
        // and not one more beside it.
        doc.ClearSelection();
        doc.SelectTask(first);
    }
    // The program never enters the application's event loop, so the selection message, the title
    // and the idle work are started by hand here. The rounds of processEvents after them deliver
    // what they posted, before the window is drawn.
    frame.Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
    docHost.UpdateTitle(doc.GetTitle());
    frame.OnIdleTasks();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("main-window.png"));
    // The result is not looked at: a folder that is there already is fine, and one that could not
    // be made shows itself when the picture is saved just below.
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    if (!frame.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());

    // The list as a user works in it: the selected task's name in the
    // in-place editor (the rename command, F2), then the task menu of the
    // list, each drawn over the window where it opens.
    if (CVornView* listView = frame.Views()->ActiveView(); listView != nullptr && listView->List() != nullptr) {
        const QDir shots(QString::fromLocal8Bit(argv[1]));
        // A popup is a window of its own and so is missing from the frame's picture. Its top left
        // corner is taken to screen coordinates and back into the frame's, and its own picture is
        // painted there; what reaches beyond the frame is cut off. Without a popup the frame alone
        // is saved.
        auto saveOver = [&](QWidget* popup, const char* name) {
            QPixmap picture = frame.grab();
            if (popup != nullptr) {
                QPainter painter(&picture);
                painter.drawPixmap(frame.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
            }
            const QString path = shots.absoluteFilePath(QString::fromLatin1(name));
            if (!picture.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
                return false;
            }
            std::printf("%s\n", path.toLocal8Bit().constData());
            return true;
        };
        CVornListCtrl* list = listView->List();
        frame.RefreshCommands();
        frame.Cmd(CVornListCtrl::kCmdRename);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        CDlgEditValuePopup& popup = list->EditPopup();
        // IsOpen() is asked before the picture is taken, so an editor that did not open ends the
        // run instead of leaving a picture of the plain list under this name.
        if (!popup.IsOpen() || !saveOver(popup.window(), "list-rename.png"))
            return 1;
        popup.CloseEdit();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();

        // The test of menuSaved straight after RunMenu counts on that call returning only when the
        // menu has closed. Main cannot take the picture during that time, so a timer does it from
        // inside the wait, looking every 20 ms.
        bool menuSaved = false;
        QTimer poll;
        poll.setInterval(20);
        // Ticks before the menu is up find no popup and do nothing. The menu is closed whether or
        // not its picture was written, since RunMenu would otherwise go on waiting; a failed save
        // leaves menuSaved false and ends the run below.
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || menuSaved)
                return;
            menuSaved = saveOver(menu, "list-context-menu.png");
            menu->close();
        });
        poll.start();
        // The third row, or the last one of a shorter list: with two items min(2, 1) gives row 1.
        const int item = std::min(2, list->ItemCount() - 1);
        // The middle of the first column at the height of the row's middle, in the viewport's
        // coordinates. They are mapped to the screen through the viewport and not the list, so
        // that the point falls on that row.
        const QPoint at(list->ColumnWidth(0) / 2, list->ItemRect(item).center().y());
        frame.Views()->RunMenu(static_cast<int>(ListMenu::Task), list->viewport()->mapToGlobal(at));
        poll.stop();
        if (!menuSaved) {
            std::fprintf(stderr, "the list's menu did not open\n");
            return 1;
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The property pane with the task property of the selected task, one
    // picture per page tab, side by side.
    QDockWidget* pane = frame.Pane(frame::FramePane::Property);
    // The cast also gives null when the dock holds another widget. In that case, or without a dock
    // or a first property, the picture is left out and the run goes on.
    auto* selector = pane ? dynamic_cast<CPropertySelector*>(pane->widget()) : nullptr;
    if (selector != nullptr && selector->PropertyAt(0) != nullptr) {
        CProperty* task = selector->PropertyAt(0);
        std::vector<QPixmap> shots;
        // The whole pane is grabbed for each tab. The events are processed in between, so that the
        // page just chosen is laid out and drawn before its picture is taken.
        for (int i = 0; i < task->PageCount(); ++i) {
            task->SelectTab(i);
            QApplication::processEvents();
            shots.push_back(pane->grab());
        }
        task->SelectTab(0);
        // One row with a pane's width for each page: three pages of a pane 320 wide give a sheet
        // of 960, with the pictures at 0, 320 and 640.
        QImage sheet(pane->width() * static_cast<int>(shots.size()), pane->height(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is painted. The
        // painter is ended before the sheet is saved, because an image should not be written while
        // a painter is still at work on it.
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
    // Used for the single windows from here to the end. The caller shows the widget first; three
    // rounds of events let it lay itself out, then it is drawn without the window manager's frame.
    // The path goes to standard output, and false tells the caller to end the run.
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
    // The splash window is no object of this function but is fetched through Instance(); a null
    // answer counts as a failure, like a picture that was not written.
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
    CDlgMsgBox report(&frame);
    report.SetMessage(L"ファイルを保存できませんでした。\n/home/user/仕事.xhc5\nPermission denied(d)");
    report.show();
    if (!save(report, "error-report.png"))
        return 1;
    // A question box with the program's buttons, the edit menu with nothing
    // selected (its commands disabled) and Qt's file chooser.
    {
        // The box is opened with show(), as the other dialogs are. exec() would wait for an answer
        // that nobody gives here, while show() returns at once and leaves the box standing for the
        // picture.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vorn.5 Professional"),
                        QStringLiteral("ファイル \"仕事.xhc5\" は変更されています。保存しますか？"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &frame);
        box.button(QMessageBox::Yes)->setText(QString::fromStdWString(MessageBoxButtonText(MsgAnswer::Yes)));
        box.button(QMessageBox::No)->setText(QString::fromStdWString(MessageBoxButtonText(MsgAnswer::No)));
        box.button(QMessageBox::Cancel)->setText(QString::fromStdWString(MessageBoxButtonText(MsgAnswer::Cancel)));
        box.show();
        if (!save(box, "message-box.png"))
            return 1;
    }
    {
        // The order matters: the selection is emptied, the window is told of it, and only then are
        // the commands refreshed, so that the menu is drawn with the states that belong to an
        // empty selection.
        doc.ClearSelection();
        frame.Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
        frame.RefreshCommands();
        QMenu* edit = nullptr;
        // The menu is found by its visible title, which includes the & of the shortcut letter.
        // With another title nothing is found, and the picture is left out without ending the run.
        for (QAction* a : frame.menuBar()->actions())
            if (a->text() == QStringLiteral("編集(&E)"))
                edit = a->menu();
        if (edit != nullptr) {
            edit->popup(frame.mapToGlobal(QPoint(40, 30)));
            if (!save(*edit, "disabled-edit-menu.png"))
                return 1;
            edit->close();
        }
        // The first task is selected again and the window told, so that the empty selection made
        // for the menu does not reach the dialogs that follow.
        if (doc.current_file && !doc.current_file->children.empty())
            doc.SelectTask(doc.current_file->children.front().get());
        frame.Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
    }
    {
        QFileDialog chooser(&frame, QString(), FileDialogFolder(), QStringLiteral("Vorn.5 (*.xhc5 *.xhc)"));
        // A chooser of the desktop would not be a Qt widget and could not be grabbed. The option
        // is set before show(), when Qt decides which of the two to open.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.resize(720, 460);
        chooser.show();
        if (!save(chooser, "file-dialog.png"))
            return 1;
    }
    // The recurring-task rule, task colour, privilege and move-all dialogs.
    {
        ReservationRule rule;
        rule.name = L"月次報告";
        rule.dm = 1;
        rule.n = 2;
        rule.w = 3;
        rule.hm = 2;
        rule.tn = L"月次報告 %m月";
        rule.tc = L"前月分の実績をまとめる";
        rule.tr = ReminderTime{true, 9, 30};
        CDlgReservation reservation(&frame);
        reservation.SetRule(rule);
        reservation.show();
        if (!save(reservation, "reservation-dialog.png"))
            return 1;
        CDlgTaskColor colors(&frame);
        colors.SetValues(TaskColorValues{0xFF0000C0u, 0xFFC0FFFFu, true, false, 2});
        colors.show();
        if (!save(colors, "task-color-dialog.png"))
            return 1;
        CDlgPrivilegeEdit privileges(&frame);
        UserNameList names;
        ParsePrivilegeLines(L"営業部\nsato\nsuzuki", names);
        privileges.SetList(names);
        privileges.show();
        if (!save(privileges, "privilege-dialog.png"))
            return 1;
        CDlgMoveAll move(&doc, &frame);
        move.DaysEdit()->setValue(7);
        move.show();
        if (!save(move, "move-all-dialog.png"))
            return 1;
    }
    // The misc and details pages of a folder with two recurring-task rules.
    if (doc.current_file != nullptr) {
        TaskPtr folder = CTask::Create(doc.current_file);
        folder->name = L"定例業務";
        folder->folder = true;
        folder->EnsureIdentity();
        folder->res_del_over_limit = 50;
        // Counted from zero, the filled places 1, 2 and 4 answer to Column01, Column02 and
        // Column04 named below: 総務部 stands under 担当部署, 毎月 under 周期 and 要確認 under 備考.
        folder->properties = {L"", L"総務部", L"毎月", L"", L"要確認"};
        ReservationRule weekly;
        weekly.name = L"週報";
        weekly.dm = 1;
        weekly.w = 6;
        // The index -1 adds a rule at the end instead of replacing one; the second call with it
        // therefore gives the folder its second rule.
        folder->SetReservationRule(-1, weekly);
        ReservationRule monthly;
        monthly.name = L"月次報告";
        monthly.dm = 2;
        monthly.n = 1;
        monthly.hm = 1;
        folder->SetReservationRule(-1, monthly);
        doc.ClearSelection();
        doc.SelectTask(folder.get());
        // The column names are stored before the details page is made, so that the page finds them
        // however early it reads them.
        app.GetProfile().SetString(L"Column01", L"Name", L"担当部署");
        app.GetProfile().SetString(L"Column02", L"Name", L"周期");
        app.GetProfile().SetString(L"Column04", L"Name", L"備考");
        CPropPageMisc misc(&doc);
        // The page stands alone here, outside the property pane and its tabs, so the message that
        // it is now shown is sent to it by hand, after the folder has been selected.
        misc.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        misc.resize(320, 520);
        misc.show();
        if (!save(misc, "misc-page.png"))
            return 1;
        CPropPageDetails details(&doc);
        details.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        details.resize(320, 260);
        details.show();
        if (!save(details, "details-page.png"))
            return 1;
    }

    // The options dialog, one picture per page, three to a row.
    {
        OptionsHost optionsHost;
        CVornOption options(optionsHost, &frame);
        options.show();
        // The idle pass is repeated until it reports nothing left to do, so that pages made in
        // idle time are there before the loop asks for them. A page that is still null is left out
        // of the sheet.
        while (options.IdlePass()) {
        }
        std::vector<QPixmap> pages;
        for (int i = 0; i < CVornOption::kPageCount; ++i) {
            if (options.Page(i) == nullptr)
                continue;
            options.SelectPage(i);
            for (int k = 0; k < 3; ++k)
                QApplication::processEvents();
            pages.push_back(options.grab());
        }
        const int columns = 3;
        // Rounds up to full rows: seven pages give (7 + 2) / 3 = 3 rows, six give 8 / 3 = 2. In
        // the loop below the page with index 4 then lands in column 1 of row 1.
        const int rows = (static_cast<int>(pages.size()) + columns - 1) / columns;
        QImage sheet(options.width() * columns, options.height() * rows, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (size_t i = 0; i < pages.size(); ++i)
            painter.drawPixmap(options.width() * static_cast<int>(i % columns), options.height() * static_cast<int>(i / columns),
                               pages[i]);
        painter.end();
        const QString path = dir.absoluteFilePath(QStringLiteral("options-dialog.png"));
        if (!sheet.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
        // Closes the dialog as its cancel button would, so that nothing on its pages is accepted
        // into the settings that the later pictures use.
        options.reject();
    }
    // The To-Do pane (all look-aheads) and the shortcut pane, each as a dock.
    SetTodoThreshold(8);
    // Sent after the threshold has changed, so that whoever lists tasks by it can fill itself anew
    // before the docks are drawn.
    AnnounceTasksChanged();
    for (frame::FramePane which : {frame::FramePane::ToDo, frame::FramePane::Shortcut}) {
        QDockWidget* dock = frame.Pane(which);
        if (dock == nullptr)
            return 1;
        // A floating dock is a window of its own and can take the size asked for; a docked one
        // gets its size from the main window's layout.
        dock->setFloating(true);
        dock->resize(320, 360);
        dock->show();
        if (!save(*dock, which == frame::FramePane::ToDo ? "todo-pane.png" : "shortcut-pane.png"))
            return 1;
    }

    // The sync dialogs and the reminder window.
    CDlgServerSetting ftp(&frame);
    ftp.SetTitlePrefix(doc.current_file ? doc.GetFileInfo(doc.current_file).name : std::wstring());
    ftp.show();
    if (!save(ftp, "ftp-settings.png"))
        return 1;
    CDlgServerSettingEx sync(&doc, &frame);
    sync.show();
    if (!save(sync, "sync-settings.png"))
        return 1;
    CDlgMobileQRcode qr(&frame);
    qr.SetText(L"AbCdEf0123456789012345678901234567890123@0b6a1f3e-5c2d-4e8f-9a7b-1c2d3e4f5a6b@"
               L"1a2b3c4d-0b6a1f3e-5c2d-4e8f-9a7b-1c2d3e4f5a6b-9f8e7d6c");
    qr.show();
    if (!save(qr, "mobile-qrcode.png"))
        return 1;
    ReminderItem item;
    // Without a selected task the item keeps its default reference and name, and the reminder is
    // still drawn with the fixed dates below.
    if (CTask* task = doc.GetSelectedTask()) {
        item.ref = doc.GetTaskRef(task);
        item.name = task->name;
    }
    item.moment = DateValue::FromDateTime(2024, 5, 10, 9, 30, 0);
    item.begin = DateValue::FromDate(2024, 5, 1);
    item.end = DateValue::FromDate(2024, 5, 31);
    auto* reminder = new CDlgReminderNotify(&frame, &doc, item);
    reminder->show();
    if (!save(*reminder, "reminder.png"))
        return 1;
    reminder->close();

    // The filter editor with three conditions, and the list with the filter.
    CDlgTaskFilter editor(&frame);
    editor.show();
    // The editor is worked as a user would work it. click() runs the connected slots before it
    // returns, so each condition is in the filter before the next kind is chosen.
    for (int kind : {1, 5, 3}) {
        editor.SelectKind(kind);
        editor.AddOrButton()->click();
    }
    // An empty filter gives null, and the And step is left out. Otherwise kind 0 is joined by And
    // to the first condition, so that the picture shows both ways of joining.
    if (CTaskFilterCondition* first = editor.Filter()->GetRoot()->children.empty()
                                          ? nullptr
                                          : editor.Filter()->GetRoot()->children.front().get()) {
        editor.SelectCondition(first);
        editor.SelectKind(0);
        editor.AddAndButton()->click();
    }
    if (!save(editor, "filter-editor.png"))
        return 1;
    CDlgTaskFilterSet filters(&frame);
    // Stands in for the editor that OnAdd would otherwise open and wait for; true means that the
    // user accepted it. The filter is cloned, so that the name given to it here does not change
    // the one in the editor above. The editor is caught by reference and outlives this dialog,
    // being declared before it.
    filters.SetEditorRunner([&editor](CDlgTaskFilter& added) {
        added.SetFilter(CTaskFilter::Clone(*editor.Filter()));
        added.Filter()->name = L"今週の作業";
        return true;
    });
    filters.OnAdd();
    filters.show();
    if (!save(filters, "filter-list.png"))
        return 1;

    // The attachment page with a picture and a text attached to the selected
    // task, and the file page of its file.
    if (CTask* task = doc.GetSelectedTask()) {
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(QColor(70, 130, 180));
        {
            // The inner block ends the painter before the picture is saved.
            QPainter p(&picture);
            p.fillRect(20, 20, 70, 45, QColor(250, 200, 60));
        }
        const QString png = home.path() + QStringLiteral("/夏の写真.png");
        const QString text = home.path() + QStringLiteral("/メモ.txt");
        picture.save(png);
        QFile memo(text);
        if (memo.open(QIODevice::WriteOnly))
            memo.write(QByteArray(3000, 'm'));
        // Closing writes out what is still in the buffer, so that the attachment step below finds
        // all 3000 bytes in the file.
        memo.close();
        for (const QString& file : {png, text})
            VornApp::AddAttachmentFile(file.toStdWString(), false, task);
        // One commit after both files, so that the two attachments count as a single change of the
        // task.
        doc.CommitTaskChange();
    }
    CPropPageAttachment attachments(&doc);
    attachments.resize(320, 300);
    attachments.show();
    attachments.OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    attachments.OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    // Waits for the last entry's icon, up to 100 rounds of 20 ms, about two seconds. The count is
    // tested first, so an empty list ends the wait before index -1 is asked for. Icons that are
    // still pending after that do not fail the run; the page is drawn as it stands.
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

    // Printing: the first page of the sample file as printed (A4 landscape
    // at 100 dpi) and the print preview around it.
    {
        CProfile& store = app.GetProfile();
        // The print options are kept as text in the profile. They must all be stored before
        // PrinterLoadOptions reads them, or the page would be laid out by the earlier values.
        const std::pair<const wchar_t*, const wchar_t*> options[] = {
            {L"AutoRange", L"true"}, {L"Column", L"62"}, {L"Row", L"40"},
            {L"ColumnWidth1", L"300"}, {L"ColumnWidth2", L"60"}};
        for (const auto& [key, value] : options)
            store.SetString(L"Print.Current", key, value);
        app.PrinterLoadOptions();
        doc.ClearSelection();
        doc.SelectTask(doc.FindFileByPath(sample));
        // The active view is preferred and the first one taken in its place; with neither there is
        // nothing to print and the run ends.
        CVornView* view = frame.Views() ? frame.Views()->ActiveView() : nullptr;
        if (view == nullptr && frame.Views() != nullptr)
            view = frame.Views()->View(0);
        if (view == nullptr) {
            std::fprintf(stderr, "no view to print\n");
            return 1;
        }
        // Gives the number of pages, which the preview below needs as its last page. The calls
        // keep the order of a real print job: prepare, begin, draw the pages, end.
        const int pages = view->OnPreparePrinting(true, nullptr);
        view->OnBeginPrinting();
        // A4 landscape is 297 × 210 mm: 297 / 25.4 × 100 gives 1169 dots and 210 / 25.4 × 100
        // gives 827. The 3937 dots per metre are the same 100 dpi (100 / 0.0254), set before the
        // painter begins, because it scales point sizes by the image's resolution.
        QImage page(1169, 827, QImage::Format_RGB32);
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        page.fill(Qt::white);
        view->Printer().SetPageRect(page);
        // As printed: the preview's outline is left out.
        view->Printer().SetPreview(false);
        QPainter painter(&page);
        view->Printer().PrintPage(painter, page, 1);
        painter.end();
        const QString pagePath = dir.absoluteFilePath(QStringLiteral("print-page.png"));
        // A count below one fails the run even when the image could be written, since the sheet
        // would then show no real page.
        if (pages < 1 || !page.save(pagePath)) {
            std::fprintf(stderr, "cannot write %s\n", pagePath.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s\n", pagePath.toLocal8Bit().constData());
        // Switched back on before the preview is made, because its pages are drawn through the
        // same printer object.
        view->Printer().SetPreview(true);
        QPrintPreviewDialog preview(&GetAppPrinter(), &frame);
        // The dialog emits this whenever it needs its pages, so it is connected before show(). The
        // view and the page count are caught by value and stay valid for each later request.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [view, pages](QPrinter* target) { view->OnPrintPages(*target, 1, pages); });
        preview.resize(1100, 760);
        preview.show();
        if (!save(preview, "print-preview.png"))
            return 1;
        // Closed before OnEndPrinting, so that the preview does not ask for pages when the job has
        // already ended.
        preview.close();
        view->OnEndPrinting();
    }

    // The holiday settings with a few rules, one selected, and the preset
    // import with two presets.
    {
        // Two rules go by the weekday, one names a single day by an equal begin and end, and one
        // covers the span from 13 to 16 August. The vector is declared before the calendar and the
        // dialog, and so outlives both while they work with its address.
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
        // The mark is set straight in the dialog's data after the window is up, so the list must
        // be refreshed to show it.
        holidays.Work().Row(2).selected = true;
        holidays.RefreshList();
        if (!save(holidays, "holiday-dialog.png"))
            return 1;
        // The presets that ship beside the program.
        CDlgDayValueImport presets(&frame);
        std::vector<CalendarPtr> offered;
        LoadCalendarList(QDir::current().absoluteFilePath(QStringLiteral("resources/distribution/calendar_list.ini")).toStdWString(),
                         DateValue::Null(), offered);
        // Whether the presets were read is judged by the list alone: an empty one ends the run, so
        // an entry is there to be ticked below.
        if (offered.empty()) {
            std::fprintf(stderr, "no holiday presets in resources/distribution/calendar_list.ini\n");
            return 1;
        }
        presets.SetPresets(offered);
        presets.show();
        // Ticks the eighth preset, or the last one of a shorter list: three entries give min(7, 2)
        // = 2.
        presets.List()->item(std::min(7, presets.List()->count() - 1))->setCheckState(Qt::Checked);
        if (!save(presets, "holiday-presets.png"))
            return 1;
    }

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
            // From here on only the local job is changed, after it has joined the queue. UpdateJob
            // carries the state, the byte counts and the result code over, so it has to come after
            // the last of these lines.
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
        // Called by hand, so that the picture does not hang on when the log would next refresh
        // itself.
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
        // The button lies at 8, 8 and is 24 high, so its palette goes to 8, 32, right below it,
        // with 8 dots left free at the bottom. A palette of 100 × 60 gives max(120, 108) = 120 by
        // 32 + 60 + 8 = 100.
        QImage sheet(std::max(top.width(), 8 + popup.width()), 32 + popup.height() + 8, QImage::Format_RGB32);
        sheet.fill(owner.palette().color(QPalette::Window));
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, top);
        painter.drawPixmap(8, 32, popup);
        painter.setPen(Qt::gray);
        // An outline drawn with a pen one dot wide covers one dot more than the given width and
        // height, hence the - 1 to keep it on the palette's edge.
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
        // Opens on the throw-away folder, so that the picture lists what this run put there and
        // not the files of whoever runs it.
        excel.setDirectory(home.path());
        excel.resize(720, 460);
        excel.show();
        if (!save(excel, "excel-export-dialog.png"))
            return 1;
    }
    return 0;
}
