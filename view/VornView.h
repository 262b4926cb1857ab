// CVornView: one of the two task views of the main window. A strip of filter
// tabs ("すべて", "完了を隠す", the saved filters, "＋") stands above the task
// list, whose header is the calendar header. The view builds the rows of its
// tab from the document, keeps them in step with task changes, paints every
// row by asking its columns to paint their cells, decides which day the
// chart starts with and owns the chart metrics (ChartMetrics). It reaches
// the frame through its ViewHost and the main window through the program's
// message target. UI thread only.
//
// View number 1 (the second view made) loads and saves the shared chart
// settings and asks for the first filling of the rows.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Task.h"
#include "view/ChartContext.h"
#include "view/ChartPens.h"
#include "view/FindRequest.h"
#include "view/ListCtrlOwner.h"
#include "view/ViewColumn.h"
#include "view/ViewColumnLayout.h"
#include "view/ViewCommands.h"
#include "view/VornHeaderCtrl.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CProfile;
class CVornDoc;
class CVornListCtrl;
class ChartPrinter;
struct DocChange;
struct UndoRecord;
class QPrinter;
class QTabBar;
class ViewHost;
enum class RestrictedEdit;

class CVornView : public QWidget, public ListCtrlOwner, public HeaderOwner {
public:
    // Commands the view gives the main window.
    static constexpr int kCmdFilterList = 33086;
    // The tab strip's notifications carry this origin.
    static constexpr uint32_t kTabOrigin = 0x20000;

    // `doc` may be null (an empty view); `host` null takes DefaultViewHost.
    // `number` is 0 for the upper view and 1 for the lower one.
    CVornView(CVornDoc* doc, ViewHost* host, int number, QWidget* parent = nullptr);
    ~CVornView() override;

    int Number() const { return number_; }
    CVornDoc* Document() const { return doc_; }
    CVornListCtrl* List() const { return list_; }
    CVornHeaderCtrl* Header() const { return header_; }
    QTabBar* Tabs() const { return tabs_; }
    CChartContext& Chart() { return chart_; }

    // Creates the tabs, lays the columns out, applies the chart settings;
    // view 1 then asks every view to fill its rows. Runs once.
    void OnInitialUpdate();
    bool IsInitialised() const { return initialised_; }

    // The program's messages (the frame's broadcast); answers 0.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The document's change notice (the frame's broadcast): the rows are
    // shown anew, once; a change of the settings has shown them already
    // through the settings message that comes before it.
    void OnDocChange(const DocChange& change);

    // Rows of the current tab into the list (collected again only when the
    // document's task-cache generation or the tab changed). `tabChanged`:
    // the tab changed (the user chose it); in the active view, selected
    // tasks the new tab hides leave the selection then, for their nearest
    // shown folder when none is left (CVornListCtrl::KeepSelectionShown), so
    // that no pane shows a task the list does not. Otherwise the selection
    // stays as it is: a selection just made elsewhere brings the tab that
    // shows it, and a command that changes tasks selects what it means to.
    void UpdateList(bool tabChanged = false);
    // How many times UpdateList put the rows into the list since the view
    // was made.
    int ListUpdateCount() const { return list_updates_; }
    // Repaints the rows of the tasks and of all their descendants.
    void UpdateListItem(const std::vector<CTask*>& tasks);
    // `rebuild` false: the rows were put into the list just before; only
    // the edit popup and the paint state follow the change.
    void OnModifiedTask(const void* sender, bool rebuild = true);
    void OnSelchangeTask(const void* sender, intptr_t flags);
    void OnChangeProfile();
    // One idle pass: the list's hover and keyboard scrolling, the header's
    // hovered day.
    void OnIdle();
    // Fits the chart column, forgets the chart cache, repaints.
    void Redraw();
    // The next matching task among the rows of this view's tab, or null.
    CTask* FindNext(const FindRequest& request);
    // Appends the tasks of a tab's rows (-1: the current tab) in row order,
    // with a parent only those below it (printing, the export).
    void CollectShownTasks(std::vector<CTask*>& out, int tab, const CTask* parent);

    // ---- chart date and metrics --------------------------------------------------------
    const DateValue& ChartDate() const { return chart_date_; }
    // Sets the chart date; a different one (0.5 s or more) drops the day values.
    void SetChartDateValue(const DateValue& date);
    const DateValue& DefaultDate() const { return default_date_; }
    // The default chart date from the current file's today and the week offset.
    DateValue ComputeDefaultDate() const;
    // Recomputes the chart metrics from the settings and the header font.
    void LoadChartMetrics();
    // The effective day width from the day width and zoom; every view of the
    // frame applies its chart settings and repaints (this view here).
    void ApplyDayWidth();
    double VisibleDays() const { return visible_days_; }
    bool IsAutoSeek() const { return auto_seek_; }
    void SetAutoSeek(bool on) { auto_seek_ = on; }
    bool IsFillHoliday() const { return fill_holidays_; }
    void SetFillHoliday(bool on) { fill_holidays_ = on; }

    // ---- tabs, rows and columns ----------------------------------------------------------
    int CurrentTab() const;
    // Selects a tab as the strip does (a click): "＋" goes back and opens the
    // filter list; any other tab shows its rows.
    void SelectTab(int tab);
    const TaskRowList& Rows() const { return rows_; }
    const std::vector<std::unique_ptr<CViewColumn>>& Columns() const { return columns_; }
    const std::vector<std::wstring>& SortCaptions() const { return layout_.sort_captions; }
    // Whether user column n (1 to 20) is switched on, so that its sort
    // stands in the sort menus.
    bool IsUserColumnEnabled(int n) const
    {
        return n >= 1 && n <= kUserColumnCount && layout_.visible.test(static_cast<size_t>(n) + 1);
    }
    CTask* RecyclerNode() const { return recycler_; }
    // The row painter paints nothing while this is set (a file closes).
    void SetPaintSuppressed(bool on) { paint_suppressed_ = on; }
    bool IsPaintSuppressed() const { return paint_suppressed_; }
    // The columns' widths saved (see StoreColumnWidths), the columns
    // destroyed.
    void SaveColumnWidths();
    // Writes the widths of the columns to [View] key + "CX": a column the
    // user sized last in this view, and in view 1 every column the user
    // sized in no other view. The columns stay.
    void StoreColumnWidths();
    // What the view keeps for the next start, without ending it: the column
    // widths (StoreColumnWidths) and, in view 1, the day width, the
    // "FillHoliday" and "AutoSeek" flags and [Calendar] "TimeOfst" as
    // stored. The frame calls it on every orderly end before the settings
    // are written; the destructor calls it too.
    void SaveViewSettings();
    // Builds the columns from the settings (only when there are none).
    void LayoutColumns();

    // ---- commands (menus, tool bar, accelerators) ------------------------------------------
    // Runs one of the views' commands (viewcmd::ViewCommands) on this view;
    // false for an id that is not one of them. Every change of tasks is noted,
    // committed (or discarded when nothing changed) and announced.
    bool Cmd(int id);
    // Empties the recycle bin (the command "ごみ箱を空にする"): with `ask`
    // after the question whose cautious answer (No) keeps the bin; without it
    // when the user has just agreed to the frame's offer.
    void EmptyRecyclerCmd(bool ask);
    // The command's menu state from the document and the view.
    viewcmd::ViewCommandState GetCommandState(int id);
    // The chart's pens on this view's list.
    ChartPens& Pens() { return pens_; }

    // ---- ListCtrlOwner ----------------------------------------------------------------------
    void PaintListRow(const ListRowPaint& row) override;
    int GetRowHeight() const override { return row_height_; }
    int GetDayWidth() const override;
    DateValue GetChartDate() const override { return chart_date_; }
    void SetChartDate(const DateValue& date) override;
    void ResetChartCache() override { chart_.ResetCache(); }
    void EnableChartCache(bool on) override { chart_.EnableCache(on); }
    bool IsActiveView() const override;
    bool IsMainWindowActive() const override;
    QString GetHoverText() const override;
    void PostViewCommand(int command) override;
    void SendMainCommand(int command) override;
    void PostMainCommand(int command) override;
    int RunListMenu(ListMenu menu, const QPoint& global) override;
    void OnListMenuDone() override { paint_suppressed_ = true; }
    void OnHeaderTracked(bool ended) override;
    bool IsOverShortcutPane(const QPoint& global) const override;
    void RefreshShortcutPane() override;
    void QueueSelectionNotice() override;

    // ---- printing -------------------------------------------------------------------------
    // The print command and the print preview, after the command's own
    // checks: the print dialog (through the PrintHost), then every chosen
    // page onto the application's printer; the preview renders every page.
    // RunPrint answers whether pages were printed.
    bool RunPrint();
    void RunPrintPreview();
    // The print and print-preview commands: refused with a message unless a
    // file or folder with shown tasks is selected; the automatic save waits
    // while the print runs.
    void PrintCommand(bool preview);
    // The steps of a print job: the options and pages read afresh (the
    // maximum page, 0 when nothing prints; without preview also the print
    // dialog's answer in `accepted`), the printing state set, the pages
    // rendered, the printing state cleared.
    int OnPreparePrinting(bool preview, bool* accepted);
    void OnBeginPrinting();
    void OnPrintPages(QPrinter& printer, int fromPage, int toPage);
    void OnEndPrinting();
    ChartPrinter& Printer() { return *printer_; }

    // ---- HeaderOwner --------------------------------------------------------------------
    void DragChartDate(const DateValue& date) override;
    void EndChartDrag() override;
    CCalendar* ScaleCalendar() override;
    int ConfiguredDayWidth() const override;
    int EffectiveDayWidth() const override;
    int MediumDayWidth() const override;
    int HeaderFontTenths() const override;
    bool IsListFocused() const override;
    int ListHoveredDay() const override;
    void OnHeaderPress() override;
    void OnCaptionClick(int column) override;

    // Another view's list that the user cannot see (hidden, or folded away
    // to no height in its shown window): it collects its rows when shown.
    bool IsFoldedAway() const;
    bool HasStaleRows() const { return rows_stale_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view that sized each column last ([View] width key to view
    // number), while views live.
    static std::map<std::wstring, int>& ColumnSizers();

    void BuildTabs();
    void LayoutControls();
    void ApplyChartSettings(bool resetRenderer);
    // The chart's cells and rows cover the list's rows area as it is now.
    void FitChartGeometry();
    void OnTabChange(int tab, bool fromStrip);
    void SetCurrentTabSilently(int tab);
    void MakeTreePens();
    void EnsureMemoryImage();
    const std::vector<double>* DayValuesFor(CTask* task);
    int ChartColumnWidth() const;
    void RefreshColumnWidths();
    bool IsRowShown(const CTask* task) const;
    // The commands' steps (VornViewCommands.cpp).
    void NotifyModified(const void* sender);
    // Tells the windows that the tasks of the change just recorded changed.
    void NotifyRecorded(const void* sender, const UndoRecord& record);
    void ApplyScale(int dayWidth);
    void NewTaskCmd(bool folder);
    // Tells why an owner restriction refuses the move command (kMoveUp,
    // kMoveDown, kLevelUp, kLevelDown) on the selected task; true when it
    // did.
    bool TellMoveRestricted(int id);
    void MoveCmd(bool up);
    void LevelCmd(bool up);
    void ReverseCmd();
    void SortCmd(int key);
    void PriorityCmd(int priority);
    void DateCmd(int id);
    void ShiftCmd(int days);
    void PasteCmd();
    // Copies the selected tasks that may leave and deletes them.
    void CutCmd();
    // Deletes the selection; a refusal names the edit (Delete, or Cut).
    void DeleteCmd(RestrictedEdit edit);
    void UndoRedoCmd(bool redo);
    void MaskTestDataCmd();

    CVornDoc* doc_;
    ViewHost* host_;
    int number_;
    QTabBar* tabs_ = nullptr;
    CVornListCtrl* list_ = nullptr;
    CVornHeaderCtrl* header_ = nullptr;
    std::vector<std::unique_ptr<CViewColumn>> columns_;
    ViewColumnLayout layout_;
    CChartContext chart_;
    ChartPens pens_;
    QImage memory_;
    QColor tree_pens_[2];

    bool paint_suppressed_ = false;
    bool draw_all_ = true;
    bool initialised_ = false;
    bool fill_holidays_ = true;
    bool auto_seek_ = true;
    int tab_strip_height_ = 16;
    int row_height_ = 16;
    int text_layout_ = 0;
    int week_offset_ = 0;
    int previous_tab_ = 0;
    int current_tab_ = 0;
    bool building_tabs_ = false;
    DateValue default_date_;
    DateValue chart_date_;
    DateValue last_painted_chart_date_;
    double visible_days_ = 60.0;
    std::vector<double> day_values_;
    const CTask* day_values_file_ = nullptr;
    bool day_values_valid_ = false;
    int64_t seen_generation_ = -1;
    int list_updates_ = 0;
    int rows_tab_ = -1; // the tab rows_ were collected for
    bool rows_stale_ = false; // UpdateList waits until the view is shown
    TaskRowList rows_;
    CTask* recycler_ = nullptr;
    std::unique_ptr<ChartPrinter> printer_;
};
