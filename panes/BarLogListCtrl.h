// The transfer log's list: one row per job of the job queue, whose item data
// is the job id. Its columns follow its width (TransferLogColumns); a change
// of the column set rebuilds every row from the queue. Rows are updated only
// for jobs that changed since a given change counter.
#pragma once

#include <QIcon>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

class CJobQueue;

class CBarLogListCtrl : public QTreeWidget {
public:
    // More rows than this and the next pass starts from an empty list.
    static constexpr int kRowLimit = 200;

    // `queue` may be null (then no row ever appears); it must outlive the
    // list.
    explicit CBarLogListCtrl(CJobQueue* queue, QWidget* parent = nullptr);

    // Inserts the columns of the current mode. With a font, first measures
    // the shared column widths with it.
    void SetupColumns(const QFont* font);
    // Writes the row of every job whose sequence is at or above `threshold`
    // (appending rows for new jobs) under the queue's lock, marking completed
    // jobs as shown. True when any row was touched.
    bool UpdateRows(uint32_t threshold);
    // Fits Item to the rest of the row.
    void FitItem();

    int ColumnMode() const { return mode_; }
    // The row of the job, or null.
    QTreeWidgetItem* FindRow(int32_t jobId) const;
    // The image of row images index i (0..5).
    const QIcon& Image(int index) const { return images_.at(static_cast<size_t>(index)); }
    // The image index a row shows, -1 for none.
    static int RowImage(const QTreeWidgetItem* row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CJobQueue* queue_;
    int mode_;
    std::vector<QIcon> images_;
};
