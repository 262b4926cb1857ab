// CVornHeaderCtrl: the header of the task list. Its sections are the list's
// columns; the captions of the task columns are painted as usual, the last
// section (above the chart) as the calendar scale of the chart's visible
// days. Dragging on the scale scrolls the chart; a click on a caption sorts
// by that column. The header also says which day the pointer is over and
// gives that day's hover text. UI thread only.
#pragma once

#include "foundation/base/DateValue.h"
#include "view/CalendarScale.h"

#include <QHeaderView>

#include <string>
#include <vector>

class CCalendar;

// What the header needs of the view it belongs to.
class HeaderOwner {
public:
    virtual ~HeaderOwner() = default;
    virtual DateValue GetChartDate() const = 0;
    // The scale was dragged to a new first visible date.
    virtual void DragChartDate(const DateValue& date) = 0;
    // The drag ended: the list is painted again in full.
    virtual void EndChartDrag() = 0;
    // The calendar the scale shows (holidays); null: none.
    virtual CCalendar* ScaleCalendar() = 0;
    // The configured and the effective day width, the medium-term width.
    virtual int ConfiguredDayWidth() const = 0;
    virtual int EffectiveDayWidth() const = 0;
    virtual int MediumDayWidth() const = 0;
    virtual int HeaderFontTenths() const = 0;
    virtual bool IsMainWindowActive() const = 0;
    virtual bool IsListFocused() const = 0;
    // The day the list's pointer is over (-1 none).
    virtual int ListHoveredDay() const = 0;
    // A press on the header (the list's value popup gives the focus back).
    virtual void OnHeaderPress() = 0;
    // A caption was clicked: the column's index among the list's columns.
    virtual void OnCaptionClick(int column) = 0;
};

class CVornHeaderCtrl : public QHeaderView {
public:
    CVornHeaderCtrl(HeaderOwner& owner, QWidget* parent = nullptr);

    // Captions of the sections (the last one, the chart's, is not shown).
    void SetCaptions(std::vector<std::wstring> captions);
    // The width a section needs to show the caption whole in the header's
    // font, with the style's margins on both sides.
    int CaptionWidth(const std::wstring& caption) const;
    const std::vector<std::wstring>& Captions() const { return captions_; }
    // The header font at the owner's size, the height (3 × height of "8" + 4)
    // and the two text colours read again.
    void UpdateFonts();
    int HeaderHeight() const { return height_; }

    // The chart section's span in header coordinates.
    int ChartLeft() const;
    int ChartRight() const;
    // The day under the pointer (-1 none; always -1 while the main window
    // is not the foreground window).
    int HoveredDay() const;
    // The hovered day's date and hover text as the last paint left them.
    const std::wstring& HoverText() const { return hover_text_; }
    const DateValue& HoveredDate() const { return hovered_date_; }
    // The labels of the last paint of the scale.
    const std::vector<ScaleLabel>& LastLabels() const { return labels_; }
    bool IsScaleDragging() const { return dragging_; }
    // The idle pass: a changed hovered day repaints the header.
    void OnIdle();

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintScale(QPainter* painter, const QRect& rect) const;
    int DayAtX(int x) const;

    HeaderOwner& owner_;
    std::vector<std::wstring> captions_;
    QFont font_;
    int height_ = 40;
    uint32_t normal_color_ = 0;
    uint32_t holiday_color_ = 0;
    // Painting state (filled while painting, read by the view).
    mutable int painted_day_ = -1;
    mutable std::wstring hover_text_;
    mutable DateValue hovered_date_ = DateValue::Null();
    mutable std::vector<ScaleLabel> labels_;
    // Pointer state.
    int pointer_x_ = -1;
    bool pointer_inside_ = false;
    bool caption_candidate_ = false;
    QPoint press_point_;
    bool resized_in_press_ = false;
    bool dragging_ = false;
    DateValue press_chart_date_;
    DateValue grabbed_date_;
};
