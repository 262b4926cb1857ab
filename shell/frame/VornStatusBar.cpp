#include "shell/frame/VornStatusBar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStyle>

TransferPaneText TransferPaneText::FromText(const std::wstring& text)
{
    TransferPaneText pane;
    if (text.empty())
        return pane;
    if (text[0] == L'↑')
        pane.icon = 0;
    else if (text[0] == L'↓')
        pane.icon = 1;
    pane.text = text.substr(1);
    return pane;
}

std::wstring OnlineText(bool displayOn, bool online)
{
    if (!displayOn)
        return {};
    return online ? L"オンライン" : L"オフライン";
}

VornStatusBar::VornStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("StatusText"));
    addWidget(text_, 1);

    auto* transfer = new QWidget(this);
    transfer->setObjectName(QStringLiteral("StatusTransfer"));
    auto* layout = new QHBoxLayout(transfer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    icon_ = new QLabel(transfer);
    icon_->setFixedSize(16, 16);
    transfer_text_ = new QLabel(transfer);
    transfer_text_->setFixedWidth(120);
    progress_ = new QProgressBar(transfer);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setVisible(false);
    layout->addWidget(icon_);
    layout->addWidget(transfer_text_);
    layout->addWidget(progress_, 1);
    transfer->setFixedWidth(300);
    addPermanentWidget(transfer);

    clock_ = new QLabel(this);
    clock_->setObjectName(QStringLiteral("StatusClock"));
    clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The widest date text sets the pane's width.
    clock_->setMinimumWidth(QFontMetrics(clock_->font()).horizontalAdvance(QStringLiteral("平成88年 88月 88日 月曜 AM 88:88B")));
    addPermanentWidget(clock_);
}

void VornStatusBar::SetPaneText(const QString& text) { text_->setText(text); }

QString VornStatusBar::PaneText() const { return text_->text(); }

void VornStatusBar::SetTransfer(const std::wstring& text, int percent)
{
    const TransferPaneText pane = TransferPaneText::FromText(text);
    transfer_icon_ = pane.icon;
    if (pane.icon < 0)
        icon_->clear();
    else
        icon_->setPixmap(style()->standardIcon(pane.icon == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown).pixmap(16, 16));
    transfer_text_->setText(QString::fromStdWString(pane.text));
    progress_->setVisible(percent >= 0);
    if (percent >= 0)
        progress_->setValue(percent);
}

void VornStatusBar::SetClockText(const QString& text) { clock_->setText(text); }
