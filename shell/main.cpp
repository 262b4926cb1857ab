// Entry point of the planner: the application object first (it outlives the
// Qt application), then the Qt application, the services the lower layers
// reach, the start-up and the event loop. The main frame is still a
// placeholder window.
#include "shell/SessionEndSignal.h"
#include "shell/ShellApp.h"
#include "shell/ShellHost.h"

#include "foundation/app/UiServices.h"
#include "foundation/base/HeapSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QUrl>

#include <memory>

namespace {

// Message boxes and the clipboard for the lower layers.
class QtUiServices : public UiServices {
public:
    explicit QtUiServices(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    bool HasMainWindow() override { return owner_() != nullptr; }
    MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                         MsgDefault focus) override
    {
        QMessageBox box(owner_());
        box.setWindowTitle(QString::fromStdWString(caption.empty() ? L"Vorn.5 Professional" : caption));
        box.setText(QString::fromStdWString(text));
        switch (icon) {
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: break;
        }
        struct Button {
            QMessageBox::StandardButton qt;
            MsgAnswer answer;
        };
        std::vector<Button> list;
        switch (buttons) {
        case MsgButtons::Ok: list = {{QMessageBox::Ok, MsgAnswer::Ok}}; break;
        case MsgButtons::OkCancel: list = {{QMessageBox::Ok, MsgAnswer::Ok}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
        case MsgButtons::YesNo: list = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}}; break;
        case MsgButtons::YesNoCancel:
            list = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
            break;
        case MsgButtons::RetryCancel:
            list = {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
            break;
        case MsgButtons::AbortRetryIgnore:
            list = {{QMessageBox::Abort, MsgAnswer::Abort}, {QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Ignore, MsgAnswer::Ignore}};
            break;
        }
        QMessageBox::StandardButtons set;
        for (const Button& b : list)
            set |= b.qt;
        box.setStandardButtons(set);
        const size_t index = static_cast<size_t>(focus);
        if (index < list.size())
            box.setDefaultButton(list[index].qt);
        const int pressed = box.exec();
        for (const Button& b : list)
            if (pressed == b.qt)
                return b.answer;
        return list.size() > 1 ? list.back().answer : MsgAnswer::Ok;
    }
    void ShowErrorReport(const std::wstring& title, const std::wstring& message, const std::wstring& report) override
    {
        QMessageBox box(owner_());
        box.setWindowTitle(QString::fromStdWString(title));
        box.setIcon(QMessageBox::Critical);
        box.setText(QString::fromStdWString(message));
        box.setDetailedText(QString::fromStdWString(report));
        box.exec();
    }
    void Beep() override { QApplication::beep(); }
    bool SetClipboardText(const std::wstring& text) override
    {
        QApplication::clipboard()->setText(QString::fromStdWString(text));
        return true;
    }

private:
    std::function<QWidget*()> owner_;
};

// The placeholder main window stands in for the main frame.
class PlaceholderHost : public ShellHost {
public:
    bool OpenUrl(const std::wstring& url) override
    {
        const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
        if (!address.isValid() || address.scheme() != QStringLiteral("https"))
            return false;
        return QDesktopServices::openUrl(address);
    }
    bool IsTrayAvailable() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool ProcessCommandLine(const std::wstring& /*fileName*/, bool /*startMinimised*/) override
    {
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Vorn.5 Professional"));
        window->resize(1024, 700);
        return true;
    }
    void ShowMainWindow(bool minimised) override
    {
        if (minimised)
            window->showMinimized();
        else
            window->show();
    }
    void ActivateMainWindow() override
    {
        window->raise();
        window->activateWindow();
    }
    void HideMainWindow() override { window->hide(); }
    void OnWakeUp(const std::vector<std::wstring>&) override
    {
        if (!window)
            return;
        if (window->isMinimized() || !window->isVisible())
            window->showNormal();
        ActivateMainWindow();
    }

    std::unique_ptr<QMainWindow> window;
};

} // namespace

int main(int argc, char** argv)
{
    heap::KeepFreedMemoryForReuse();
    ShellApp app;
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn.5 Professional"));
    QApplication::setQuitOnLastWindowClosed(true);

    PlaceholderHost host;
    SetShellHost(&host);
    QtUiServices ui([&host]() -> QWidget* { return host.window.get(); });
    ScopedUiServices scopedUi(ui);

    // SIGTERM and the session's end reach the same steps.
    auto endSession = [&app]() {
        app.OnQueryEndSession();
        app.OnEndSession();
        QCoreApplication::quit();
    };
    SessionEndSignal terminate(endSession);
    QObject::connect(&qt, &QGuiApplication::commitDataRequest, &qt,
                     [&app](QSessionManager&) { app.OnQueryEndSession(); });

    std::vector<std::wstring> arguments;
    for (const QString& a : QCoreApplication::arguments())
        arguments.push_back(a.toStdWString());

    int code;
    if (!app.InitInstance(arguments)) {
        app.ExitInstance();
    } else {
        qt.exec();
        app.ExitInstance();
    }
    code = app.GetExitCode();
    host.window.reset();
    SetShellHost(nullptr);
    return code;
}
