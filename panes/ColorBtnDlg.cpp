/*
 * Runs the colour popup from Open to a single end report. A swatch click, an accepted system
 * dialog and an unexpected hide all lead to End, which closes the popup, releases the save hold
 * and calls the owner's handler. Two flags steer this: open_ lets only the first End of an opening
 * through, and in_dialog_ keeps the hide made for the system dialog from counting as a cancel. The
 * swatches read the shared colour table each time they paint.
 */
#include "panes/ColorBtnDlg.h"

#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "panes/ColorChooser.h"
#include "panes/ColorTable.h"
#include "view/ColorScheme.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {

// A palette entry: the whole face filled with the entry's colour.
class SwatchButton : public QPushButton {
public:
    SwatchButton(int index, QWidget* parent) : QPushButton(parent), index_(index)
    {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QString::number(CColorBtnDlg::kFirstColorId + index));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const uint32_t c = GetColorTable().palette[static_cast<size_t>(index_)];
        QPainter painter(this);
        painter.fillRect(rect(), QColor(static_cast<int>(RgbRed(c)), static_cast<int>(RgbGreen(c)),
                                        static_cast<int>(RgbBlue(c))));
        if (hasFocus() || underMouse()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = rect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

private:
    int index_;
};

CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

} // namespace

CColorBtnDlg::CColorBtnDlg(QWidget* owner, EndHandler ended)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), ended_(std::move(ended))
{
    setObjectName(QStringLiteral("5100"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    // 11 x 10 dialog units, from the font's average character.
    const QFontMetrics metrics(font());
    const int baseX = std::max(1, metrics.averageCharWidth());
    const int baseY = std::max(1, metrics.height());
    // Horizontal units are quarters of the average character width and vertical units eighths of
    // the font height, rounded to nearest: baseX 7 and baseY 16 give 19 by 20 pixels.
    const QSize swatch((11 * baseX + 2) / 4, (10 * baseY + 4) / 8);
    for (int i = 0; i < 20; ++i) {
        auto* button = new SwatchButton(i, this);
        button->setFixedSize(swatch);
        connect(button, &QPushButton::clicked, this, [this, i]() { OnColor(i); });
        // Fills row by row: entry 6 lands in row 1, column 2.
        grid->addWidget(button, i / 4, i % 4);
        buttons_[static_cast<size_t>(i)] = button;
    }
    other_ = new QPushButton(QStringLiteral("その他..."), this);
    other_->setObjectName(QString::number(kOtherId));
    connect(other_, &QPushButton::clicked, this, [this]() { OnOther(); });
    grid->addWidget(other_, 5, 0, 1, 4);
    setAutoFillBackground(true);
}

CColorBtnDlg::~CColorBtnDlg() = default;

void CColorBtnDlg::Open(QPoint topLeft, uint32_t startColor)
{
    color = startColor;
    chosen_index = -1;
    open_ = true;
    // An Open while the palette is already open keeps the hold it has.
    if (!hold_)
        hold_ = std::make_unique<AutoSaveHold>();
    adjustSize();
    move(topLeft);
    show();
    if (QWidget* first = buttons_[0])
        first->setFocus();
}

void CColorBtnDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Escape, a click outside and closing all end up here; while the system
    // colour dialog runs the palette only steps aside.
    if (open_ && !in_dialog_)
        End(false);
}

void CColorBtnDlg::OnColor(int index)
{
    ColorTable& table = GetColorTable();
    chosen_index = index;
    // The colour is read before ChooseEntry gets to work on the table, so the result is the one
    // the user clicked.
    color = table.palette[static_cast<size_t>(index)];
    table.ChooseEntry(index);
    End(true);
}

void CColorBtnDlg::OnOther()
{
    ColorTable& table = GetColorTable();
    if (const CProfile* profile = AppProfile())
        table.LoadCustomColors(*profile);
    uint32_t picked = color;
    // The dialog edits a copy, so a cancel leaves the table's custom colours as they were loaded.
    std::array<uint32_t, ColorTable::kCustomCount> custom = table.custom;
    // The popup would take every click from the dialog: it steps aside and
    // comes back when the dialog is cancelled.
    in_dialog_ = true;
    const QPoint where = pos();
    hide();
    const bool ok = GetColorChooser().ChooseColor(parentWidget(), picked, custom);
    in_dialog_ = false;
    // End may have run while the dialog was up; the owner has then been told already, and the pick
    // is dropped.
    if (!open_)
        return;
    // After a cancel the opening simply goes on: open_ is still true, the save hold is still in
    // place and color is unchanged, so no end is reported yet.
    if (!ok) {
        move(where);
        show();
        other_->setFocus();
        return;
    }
    table.custom = custom;
    // Without a profile the new custom colours still stay in the shared table.
    if (CProfile* profile = AppProfile())
        table.StoreCustomColors(*profile);
    chosen_index = table.ChooseCustomColor(picked);
    color = picked;
    End(true);
}

void CColorBtnDlg::End(bool ok)
{
    if (!open_)
        return;
    // Must be cleared before hide(), which runs hideEvent: with open_ still true that would call
    // End(false) and report a choice as a cancel.
    open_ = false;
    hide();
    // Released before the handler runs, so the handler is called with the palette hidden, closed
    // and no longer holding off the save.
    hold_.reset();
    if (ended_)
        ended_(ok);
}
