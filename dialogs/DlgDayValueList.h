// CDlgDayValueList: the rule list of the holiday dialog: four columns
// ("優先度", "名前", "値", "条件"), rows painted with the chart's shared cell
// renderer (the focused row framed, selected rows in the selection colour),
// and dragging the selected rules onto another row, which asks the owner to
// move them after it. Each item points to a row of the owner's working list;
// the control owns no rows. UI thread only.
#pragma once

#include <QTreeWidget>

#include <functional>

struct DayValueRow;

class CDlgDayValueList : public QTreeWidget {
public:
    // The minimum row height in pixels.
    static constexpr int kMinRowHeight = 18;

    explicit CDlgDayValueList(QWidget* parent = nullptr);

    // The drop asks this (item index, after = true) to move the selection.
    void SetMoveHandler(std::function<void(int, bool)> handler) { move_ = std::move(handler); }
    // The row an item shows, null for none.
    static DayValueRow* RowOf(const QTreeWidgetItem* item);
    // Appends an item for a row with its four column texts.
    QTreeWidgetItem* AddRow(DayValueRow* row, const QStringList& texts);
    // The width of the condition column: the rest of the client width.
    void FitColumns();
    // A drop at a point of the viewport: the selection goes after the item
    // there; nothing below the last item. True when the owner was asked.
    bool DropAt(const QPoint& point);
    bool IsDragging() const { return dragging_; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(int, bool)> move_;
    bool dragging_ = false;
};
