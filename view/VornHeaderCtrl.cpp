/*
 * Draws the list's header and turns pointer input on it into calls to its owner. The last section
 * is the chart's: it is painted as a calendar scale, and a left drag there moves the chart's first
 * date, while the other sections show captions that answer clicks. Painting also records the
 * hovered day, its date, its text and the labels; pointer moves and the idle pass compare the
 * current hovered day with the recorded one to decide whether to repaint. Dates, widths, the focus
 * and the calendar are asked of the owner afresh, so the header keeps no copy that could go stale
 * between paints.
 */
#include "view/VornHeaderCtrl.h"

#include "document/DocumentHost.h"
#include "model/Calendar.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

CVornHeaderCtrl::CVornHeaderCtrl(HeaderOwner& owner, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), owner_(owner)
{
    setObjectName(QStringLiteral("CalendarHeader"));
    setSectionsClickable(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setHighlightSections(false);
    setMouseTracking(true);
    // Any section resize sets this mark. A press clears it, so at the release it tells a divider
    // drag from a caption click.
    connect(this, &QHeaderView::sectionResized, this, [this]() { resized_in_press_ = true; });
    UpdateFonts();
}

void CVornHeaderCtrl::SetCaptions(std::vector<std::wstring> captions)
{
    captions_ = std::move(captions);
    viewport()->update();
}

int CVornHeaderCtrl::CaptionWidth(const std::wstring& caption) const
{
    const QFontMetrics metrics(font_);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // Two pixels beyond the style's margins. The margins count twice because the caption is
    // centred between them.
    return metrics.horizontalAdvance(QString::fromStdWString(caption)) + 2 * margin + 2;
}

void CVornHeaderCtrl::UpdateFonts()
{
    font_ = QFont(QStringLiteral("ＭＳ ゴシック"));
    // The owner gives tenths of a point: 95 becomes 9.5. The constructor already comes through
    // here, so the owner must be able to answer while the header is being built.
    font_.setPointSizeF(owner_.HeaderFontTenths() / 10.0);
    setFont(font_);
    const QFontMetrics metrics(font_);
    // Room for three lines of text and 4 pixels: a font 12 pixels high gives 40. sizeHint()
    // reports this height too, so a layout that asks for the hint agrees with the fixed height.
    height_ = 3 * metrics.height() + 4;
    normal_color_ = GetColorScheme().GetRawColor(kColorHdrNormal);
    holiday_color_ = GetColorScheme().GetRawColor(kColorHdrHoliday);
    setFixedHeight(height_);
    updateGeometry();
    viewport()->update();
}

QSize CVornHeaderCtrl::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(height_);
    return size;
}

int CVornHeaderCtrl::ChartLeft() const
{
    const int last = count() - 1;
    // The position is in viewport coordinates and follows the widths of the sections before it.
    // Without sections both edges are 0, which leaves an empty chart.
    return last < 0 ? 0 : sectionViewportPosition(last);
}

int CVornHeaderCtrl::ChartRight() const
{
    const int last = count() - 1;
    return last < 0 ? 0 : sectionViewportPosition(last) + sectionSize(last);
}

int CVornHeaderCtrl::DayAtX(int x) const
{
    return ScaleDayAt(x, ChartLeft(), ChartRight(), owner_.EffectiveDayWidth());
}

int CVornHeaderCtrl::HoveredDay() const
{
    if (!owner_.IsMainWindowActive() || count() == 0)
        return -1;
    if (dragging_) {
        // A drag may leave the chart, so the pointer is held on its nearest pixel: with the chart
        // from 300 to 700, x = 720 counts as 699. The inner max keeps the upper bound from falling
        // below the lower one when the chart has no width, which std::clamp does not allow.
        const int x = std::clamp(pointer_x_, ChartLeft(), std::max(ChartLeft(), ChartRight() - 1));
        return DayAtX(x);
    }
    if (pointer_inside_) {
        const int day = DayAtX(pointer_x_);
        if (day >= 0)
            return day;
    }
    // Over a caption, or with the pointer outside the header, the day under the list's pointer
    // counts, so the scale marks the same day as the rows below.
    return owner_.ListHoveredDay();
}

void CVornHeaderCtrl::OnIdle()
{
    // Also when no day was hovered at the last paint: the hover text of
    // the list's help comes from the header's paint.
    if (HoveredDay() != painted_day_)
        viewport()->update();
}

void CVornHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    if (logicalIndex == count() - 1) {
        PaintScale(painter, rect);
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.textAlignment = Qt::AlignCenter;
    // A section without a caption is drawn with whatever text initStyleOption left, so a caption
    // list shorter than the section count does no harm.
    if (logicalIndex >= 0 && static_cast<size_t>(logicalIndex) < captions_.size())
        option.text = QString::fromStdWString(captions_[static_cast<size_t>(logicalIndex)]);
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setFont(font_);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

void CVornHeaderCtrl::PaintScale(QPainter* painter, const QRect& rect) const
{
    painter->save();
    painter->setFont(font_);
    const QFontMetrics metrics(font_);
    const int w8 = metrics.horizontalAdvance(QLatin1Char('8'));
    const int h8 = metrics.height();
    // At least 1, because the hover rectangle and the label layout work with this width.
    const int dayWidth = std::max(1, owner_.EffectiveDayWidth());
    const DateValue first = owner_.GetChartDate();
    CCalendar* calendar = owner_.ScaleCalendar();
    // The kind of scale follows the configured width, while positions below use the effective one.
    const CalendarScaleKind kind = ScaleForDayWidth(owner_.ConfiguredDayWidth(), owner_.MediumDayWidth());

    // Background.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.position = QStyleOptionHeader::End;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // The hovered day.
    painted_day_ = HoveredDay();
    hover_text_.clear();
    hovered_date_ = DateValue::Null();
    if (painted_day_ >= 0) {
        hovered_date_ = DateValue(first.Value() + painted_day_, first.GetStatus());
        DayInfo info;
        if (calendar)
            info = calendar->GetDayInfo(hovered_date_);
        hover_text_ = HeaderHoverText(hovered_date_, info);
        if (kind != CalendarScaleKind::Compact) {
            CChartCellRender& render = GetSharedChartRender();
            // The cell renderer is shared with other painting, so its row colour is set aside,
            // replaced for this one cell and put back afterwards.
            const uint32_t rowColor = render.GetRowColor();
            render.SetRowColor(0);
            ChartCellFlags flags = CCF_CURSOR | CCF_ODD_ROW;
            if (owner_.IsListFocused())
                flags |= CCF_FOCUSED;
            // Day 3 at 20 pixels a day starts 60 pixels right of the section's left edge. A
            // compact scale gets the hover text but no marked cell.
            render.DrawCellBackground(painter, flags, false,
                                      QRect(rect.left() + painted_day_ * dayWidth, rect.top(), dayWidth,
                                            rect.height() - 2));
            render.SetRowColor(rowColor);
        }
    }

    // Labels.
    ScaleLayoutInput in;
    in.kind = kind;
    in.first_date = first;
    in.left = rect.left();
    in.top = rect.top();
    in.width = rect.width();
    in.day_width = dayWidth;
    in.digit_width = w8;
    in.digit_height = h8;
    if (calendar)
        in.is_holiday = [calendar](const DateValue& d) { return calendar->GetDayInfo(d).holiday; };
    // The extra pixel matches the width used below for labels that are not centred, so layout and
    // drawing measure alike. The function holds a reference to the local metrics and must not
    // outlive this call.
    in.text_width = [&metrics](const std::wstring& text) {
        return metrics.horizontalAdvance(QString::fromStdWString(text)) + 1;
    };
    labels_ = LayoutCalendarScale(in);
    const QColor buttonText = palette().color(QPalette::ButtonText);
    for (const ScaleLabel& label : labels_) {
        const QString text = QString::fromStdWString(label.text);
        switch (label.color) {
        case ScaleLabelColor::ButtonText: painter->setPen(buttonText); break;
        case ScaleLabelColor::Working: painter->setPen(ToQColor(normal_color_)); break;
        case ScaleLabelColor::Holiday: painter->setPen(ToQColor(holiday_color_)); break;
        }
        if (label.centred)
            painter->drawText(QRect(label.x, label.y, label.width, label.height),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
        else
            painter->drawText(QRect(label.x, label.y, metrics.horizontalAdvance(text) + 1, label.height),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    painter->restore();
}

void CVornHeaderCtrl::mousePressEvent(QMouseEvent* event)
{
    owner_.OnHeaderPress();
    const int x = event->position().toPoint().x();
    pointer_x_ = x;
    // The first 8 pixels of the chart section go to the base class, which needs them for dragging
    // the divider to the column on the left.
    if (event->button() == Qt::LeftButton && count() > 0 && x >= ChartLeft() + 8 && x < ChartRight()) {
        dragging_ = true;
        caption_candidate_ = false;
        press_point_ = event->position().toPoint();
        press_chart_date_ = owner_.GetChartDate();
        const int dayWidth = std::max(1, owner_.EffectiveDayWidth());
        // The date under the pointer, kept for the whole drag: with the chart's left edge at 300
        // and 20 pixels a day, a press at 365 grabs the first date plus 3. Moves compute from it
        // and not from the previous move, so rounding does not add up.
        grabbed_date_ = DateValue(press_chart_date_.Value() + (x - ChartLeft()) / dayWidth, press_chart_date_.GetStatus());
        GetDocumentHost()->ResetTimerForSave(false);
        event->accept();
        return;
    }
    caption_candidate_ = event->button() == Qt::LeftButton;
    press_point_ = event->position().toPoint();
    // Cleared before the base class sees the press, so that a resize during this press is noticed
    // at the release.
    resized_in_press_ = false;
    QHeaderView::mousePressEvent(event);
}

void CVornHeaderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    pointer_x_ = point.x();
    pointer_inside_ = rect().contains(point);
    if (dragging_) {
        const DateValue date = DraggedChartDate(grabbed_date_, point.x(), ChartLeft(), owner_.EffectiveDayWidth());
        // The owner is called only when the first date really changes; many moves stay within one
        // day. The repaint below happens either way, since the hovered day may differ.
        if (date.Value() != owner_.GetChartDate().Value())
            owner_.DragChartDate(date);
        viewport()->update();
        event->accept();
        return;
    }
    if (HoveredDay() != painted_day_)
        viewport()->update();
    // Once the pointer has moved too far the press is no longer a click, even if the pointer comes
    // back.
    if (caption_candidate_ && !IsCaptionClick(press_point_.x(), press_point_.y(), point.x(), point.y()))
        caption_candidate_ = false;
    QHeaderView::mouseMoveEvent(event);
}

void CVornHeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        // Cleared before the owner is told, so that IsScaleDragging() and HoveredDay() already
        // answer for the finished drag.
        dragging_ = false;
        owner_.EndChartDrag();
        viewport()->update();
        event->accept();
        return;
    }
    // Decided before the base class handles the release, and the mark is taken back at once so
    // that one press gives at most one click.
    const bool click = caption_candidate_ && !resized_in_press_;
    caption_candidate_ = false;
    QHeaderView::mouseReleaseEvent(event);
    if (click) {
        const int column = logicalIndexAt(event->position().toPoint());
        if (column >= 0)
            owner_.OnCaptionClick(column);
    }
}

void CVornHeaderCtrl::leaveEvent(QEvent* event)
{
    pointer_inside_ = false;
    // Without a painted day there is no mark to remove. The flag is cleared first, as the repaint
    // asks HoveredDay() again.
    if (painted_day_ >= 0)
        viewport()->update();
    QHeaderView::leaveEvent(event);
}
