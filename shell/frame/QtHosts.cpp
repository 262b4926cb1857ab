#include "shell/frame/QtHosts.h"

#include "shell/DesktopTarget.h"
#include "shell/FileDialogFolder.h"
#include "shell/frame/AutoSaveClock.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/VornStatusBar.h"

#include "dialogs/DlgMsgBox.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

#include <vector>

int CaptionWidth(const QString& caption)
{
    // The window manager draws the caption in a bold face of the desktop's
    // font, beside the window's icon and its buttons (close, maximise,
    // minimise): each about as wide as the title bar is high.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * bar + 2 * metrics.averageCharWidth();
}

namespace {

void WidenToCaption(QMessageBox& box)
{
    // The box sizes itself to its text; a short text under a long caption
    // would leave the caption cut off. A strut in its layout keeps it as
    // wide as the caption needs (within the box's own limit of the screen).
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

QtUiServices::QtUiServices(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

bool QtUiServices::HasMainWindow() { return owner_ && owner_() != nullptr; }

std::wstring MessageBoxButtonText(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok: return L"OK";
    // Each answer has its key, as on a Japanese desktop ("はい(&Y)": Y, or
    // Alt+Y, presses it); Cancel is Esc, and OK is the default button.
    case MsgAnswer::Cancel: return L"キャンセル";
    case MsgAnswer::Yes: return L"はい(&Y)";
    case MsgAnswer::No: return L"いいえ(&N)";
    case MsgAnswer::Retry: return L"再試行(&R)";
    case MsgAnswer::Abort: return L"中止(&A)";
    case MsgAnswer::Ignore: return L"無視(&I)";
    }
    return {};
}

namespace {

// A message box whose answer keys ("はい(&Y)": Y or Alt+Y) answer at once.
// Qt's own box shows the button pressed for a moment first and stays open
// meanwhile, so that the keys typed right behind the answer went to the
// closing box and were lost while the later ones reached the window below.
class AnswerKeyBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        // Alt+Y comes as a key press too, instead of the button's shortcut.
        if (event->type() == QEvent::ShortcutOverride && ButtonOfKey(*static_cast<QKeyEvent*>(event)) != nullptr) {
            event->accept();
            return true;
        }
        return QMessageBox::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (QAbstractButton* button = ButtonOfKey(*event)) {
            button->click();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    // The button whose mnemonic the key (alone or with Alt) is.
    QAbstractButton* ButtonOfKey(const QKeyEvent& key) const
    {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if ((modifiers != Qt::NoModifier && modifiers != Qt::AltModifier) || key.isAutoRepeat())
            return nullptr;
        for (QAbstractButton* button : buttons()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == key.key() && button->isEnabled() && button->isVisible())
                return button;
        }
        return nullptr;
    }
};

} // namespace

MsgAnswer QtUiServices::MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon,
                                   MsgButtons buttons, MsgDefault focus)
{
    AnswerKeyBox box(owner_ ? owner_() : nullptr);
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
    case MsgButtons::RetryCancel: list = {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}}; break;
    case MsgButtons::AbortRetryIgnore:
        list = {{QMessageBox::Abort, MsgAnswer::Abort}, {QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Ignore, MsgAnswer::Ignore}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : list)
        set |= b.qt;
    box.setStandardButtons(set);
    // The buttons read as the questions name them, whether Qt's own
    // translations are installed or not.
    for (const Button& b : list)
        if (QAbstractButton* button = box.button(b.qt))
            button->setText(QString::fromStdWString(MessageBoxButtonText(b.answer)));
    const size_t index = static_cast<size_t>(focus);
    if (index < list.size())
        box.setDefaultButton(list[index].qt);
    WidenToCaption(box);
    const int pressed = box.exec();
    for (const Button& b : list)
        if (pressed == b.qt)
            return b.answer;
    // Closed without a button: the box's way out.
    return list.size() > 1 ? list.back().answer : MsgAnswer::Ok;
}

void QtUiServices::ShowErrorReport(const std::wstring& title, const std::wstring& message, const std::wstring& report)
{
    CDlgMsgBox box(owner_ ? owner_() : nullptr);
    box.SetTitle(title);
    box.SetMessage(message);
    box.SetReport(report);
    box.exec();
}

void QtUiServices::Beep() { QApplication::beep(); }

void QtUiServices::FlashMainWindow(bool invert)
{
    // The desktop's urgency hint stands in for the caption's inversion; it
    // ends by itself when the window is activated, so ending asks nothing.
    QWidget* window = owner_ ? owner_() : nullptr;
    if (invert && window != nullptr && !window->isActiveWindow())
        QApplication::alert(window, 1000);
}

bool QtUiServices::SetClipboardText(const std::wstring& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(QString::fromStdWString(text));
    return true;
}

void QtDocumentHost::HideSplash()
{
    if (hide_splash_)
        hide_splash_();
}

void QtDocumentHost::PumpSplash() { CSplashWnd::Pump(); }

bool QtDocumentHost::HasPendingEvents()
{
    // Qt cannot tell whether an event waits: every other call answers yes,
    // so that a caller's "while pending, pump" loop pumps once.
    if (QCoreApplication::instance() == nullptr)
        return false;
    pump_turn_ = !pump_turn_;
    return pump_turn_;
}

void QtDocumentHost::PumpOneEvent() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool QtDocumentHost::HasMainWindow() { return !frame_.isNull() && frame_->IsReady(); }

void QtDocumentHost::UpdateStatus(const std::wstring& text)
{
    if (HasMainWindow())
        frame_->StatusBar()->SetPaneText(QString::fromStdWString(text));
}

void QtDocumentHost::NotifySelectionChanged(const void* sender)
{
    if (HasMainWindow())
        frame_->Router().SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(sender), 0);
}

void QtDocumentHost::NotifySelectionChangedEx(const void* sender, intptr_t flags)
{
    if (HasMainWindow())
        frame_->Router().SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(sender), flags);
}

void QtDocumentHost::RepaintMainWindow()
{
    // Asked when another file becomes the current one. What shows the file:
    // the title, and the headers of both views (the calendar of the selected
    // task's file; the view that does not have the keys gets no selection
    // notice). The panes, the rows and the tool bar repaint themselves on the
    // change and selection notices that follow. An update of the whole frame
    // would paint every child over again (the menu bar, every dock and the
    // views), a window's worth of painting after the first selection.
    if (!HasMainWindow())
        return;
    frame_->UpdateFrameTitle();
    if (FrameViewHost* views = frame_->Views())
        for (int number = 0; number < 2; ++number)
            if (CVornView* view = views->View(number)) {
                view->Header()->update();
                view->List()->Header()->viewport()->update();
            }
}

void QtDocumentHost::UpdateTitle(const std::wstring& /*title*/)
{
    // The frame reads the title with the current file's marks itself.
    if (!frame_.isNull())
        frame_->UpdateFrameTitle();
}

void QtDocumentHost::UpdateSyncProgress()
{
    if (HasMainWindow())
        frame_->UpdateSyncProgress();
}

void QtDocumentHost::ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total)
{
    // The end comes through whatever the window's state: a display shown
    // goes.
    if (!frame_.isNull() && (frame_->IsReady() || total == 0))
        frame_->ShowWorkProgress(text, done, total);
}

bool QtDocumentHost::StartSaveRun(CTask* node, std::function<bool()> core)
{
    return HasMainWindow() && frame_->StartFrameSave(node, std::move(core), {});
}

bool QtDocumentHost::IsConnected() { return !frame_.isNull() && frame_->IsOnline(); }

bool QtDocumentHost::IsAutoSaving() { return GetAutoSaveClock().idle_auto_save_active; }

void QtDocumentHost::ResetTimerForSave(bool armed)
{
    GetAutoSaveClock().Reset(armed);
    if (idle_reset_)
        idle_reset_();
}

uint32_t QtDocumentHost::GetIdleTime()
{
    const uint64_t ms = idle_time_ ? idle_time_() : 0;
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

void QtDocumentHost::AddRecentFile(const std::wstring& path)
{
    if (!frame_.isNull())
        frame_->AddRecentFile(path);
}

std::wstring QtDocumentHost::ChooseSavePath(const std::wstring& suggested)
{
    if (!HasMainWindow())
        return {};
    const QString chosen = QFileDialog::getSaveFileName(frame_, QString(), FileDialogPath(suggested + L".xhc5"),
                                                        QStringLiteral("Vorn.5 (*.xhc5)"));
    if (chosen.isEmpty())
        return {};
    QString path = chosen;
    if (!path.endsWith(QStringLiteral(".xhc5"), Qt::CaseInsensitive))
        path += QStringLiteral(".xhc5");
    return path.toStdWString();
}

std::wstring QtDocumentHost::ChooseKeepPath(const std::wstring& suggested)
{
    if (!HasMainWindow())
        return {};
    return QFileDialog::getSaveFileName(frame_, QString(), FileDialogPath(suggested)).toStdWString();
}

std::wstring QtDocumentHost::ChooseKeepFolder(const std::wstring& suggested)
{
    if (!HasMainWindow())
        return {};
    const QString chosen = QFileDialog::getExistingDirectory(frame_, QString(), FileDialogPath(suggested));
    if (chosen.isEmpty())
        return {};
    return (chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/')).toStdWString();
}

bool QtDocumentHost::OpenWithDesktop(const std::wstring& path)
{
    const QFileInfo info(QString::fromStdWString(path));
    if (!info.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool QtDocumentHost::OpenTarget(const std::wstring& target)
{
    const DesktopTarget classified = ClassifyDesktopTarget(target);
    switch (classified.kind) {
    case DesktopTargetKind::Address:
        return QDesktopServices::openUrl(QUrl(QString::fromStdWString(classified.target), QUrl::StrictMode));
    case DesktopTargetKind::LocalFile:
    case DesktopTargetKind::LocalFolder:
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(classified.target)));
    case DesktopTargetKind::Refused: break;
    }
    return false;
}

bool QtDocumentHost::CopyTextToClipboard(const std::wstring& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(QString::fromStdWString(text));
    return true;
}

void QtDocumentHost::SetFrame(MainFrame* frame) { frame_ = frame; }

void QtDocumentHost::CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent)
{
    out.clear();
    if (!frame_.isNull() && frame_->Views())
        frame_->Views()->CollectShownTasks(out, tab, parent);
}

bool QtDocumentHost::IsFillHolidayOn()
{
    return frame_.isNull() || !frame_->Views() || frame_->Views()->IsFillHolidayOn();
}

CTask* QtDocumentHost::FileNamedByTitle() { return frame_.isNull() ? nullptr : frame_->TitledFile(); }
