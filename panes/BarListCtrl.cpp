/*
 * Draws the rows of the To-Do list and turns mouse and keyboard input into selection changes,
 * check-mark toggles and commands. Painting asks the pane for each row's group or count and for
 * the state of the check marks, and takes task state from the calendar. Selection by keyboard goes
 * through the document and is then announced, while a row picked with the mouse is reported to the
 * pane. Commands are offered to the pane first and fall through to its host. The document and the
 * pane may each be null, so they are tested before they are dereferenced.
 */
#include "panes/BarListCtrl.h"

#include "document/DocChange.h"
#include "panes/BarList.h"
#include "panes/PaneHost.h"
#include "panes/ToDoItemInfo.h"

#include "view/ChartIcons.h"
#include "view/SharedFonts.h"
#include "view/ThemedDrawing.h"
#include "view/ViewCommands.h"

#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Task.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Mixes each channel about half and half and truncates the result: background 255 with text 0
// gives 126.
QColor BlendHalf(const QColor& background, const QColor& text)
{
    auto mix = [](int b, int t) { return static_cast<int>(0.498 * b + 0.502 * t); };
    return QColor(mix(background.red(), text.red()), mix(background.green(), text.green()),
                  mix(background.blue(), text.blue()));
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

} // namespace

CBarListCtrl::CBarListCtrl(CVornDoc* doc, CBarList* pane, QWidget* parent)
    : CTaskRowList(doc, parent), doc_(doc), pane_(pane)
{
    setObjectName(QStringLiteral("ToDoList"));
}

// ---- settings ----------------------------------------------------------------------------

void CBarListCtrl::LoadFormats(const ToDoSettings& settings)
{
    // The formats are read again whenever a task row is painted, so new ones show at the next
    // paint; none is requested here.
    name_format_ = settings.name_format;
    date_format_ = settings.date_format;
    status_format_ = settings.status_format;
}

void CBarListCtrl::SetGroupView(bool groupView, int groupMode)
{
    group_view_ = groupView;
    group_mode_ = groupMode;
    viewport()->update();
}

int CBarListCtrl::LabelColumnWidth() const
{
    // With groups the column holds just the state icon: 4 pixels of margin, 16 of icon and 2 of
    // gap. Without groups it also needs room for the two-character state word, which starts at
    // offset 22.
    if (group_view_)
        return 22;
    return 2 * fonts::GetSharedFonts().wide_char_width + 24;
}

// Which groups fade depends on the grouping mode: group 3 is faded in mode 1 but not in mode 2,
// where fading starts at 4. Without grouping nothing fades.
bool CBarListCtrl::IsFaded(int group) const
{
    if (!group_view_)
        return false;
    if (group_mode_ == 1)
        return group > 2;
    if (group_mode_ == 2)
        return group > 3;
    return false;
}

// ---- painting ----------------------------------------------------------------------------

void CBarListCtrl::PaintRow(QPainter& painter, const QRect& rect, int row)
{
    // The clip and the pens set for one row must not leak into the next, hence the save and
    // restore around both kinds of row. A row without a task is a header.
    painter.save();
    painter.setClipRect(rect);
    if (CTask* task = GetItemTask(row))
        PaintTaskRow(painter, rect, row, task);
    else
        PaintHeaderRow(painter, rect, row);
    painter.restore();
}

void CBarListCtrl::PaintTaskRow(QPainter& painter, const QRect& rect, int row, CTask* task)
{
    const int group = pane_ != nullptr ? pane_->RowByte(row) : 0;
    const bool faded = IsFaded(group);
    const bool selectedLook = HasSelectedLook(row, task);
    const RowColors colors = TaskRowColors(task);
    QColor text = colors.text;
    painter.fillRect(rect, colors.background);
    if (selectedLook)
        PaintSelection(painter, rect);
    // A task that has its own text colour keeps it even in a faded group.
    if (faded && !colors.own_text)
        text = BlendHalf(colors.background, text);

    // Without a document, or when it yields no calendar for the task, the task's own calendar
    // decides the state.
    CCalendar* calendar = doc_ != nullptr ? doc_->GetCalendar(task, false) : nullptr;
    if (calendar == nullptr)
        calendar = &CCalendar::ForTask(*task);
    const TaskState state = calendar->GetTaskStateWithWait(task);
    const wchar_t* word = L"予定";
    // The word and icon start as those of a task not yet begun, which covers the states the switch
    // doesn't name. An icon of -1 means none is drawn, as for finished tasks.
    int icon = 16;
    switch (state) {
    case kTaskStateStartedLate:
    case kTaskStateStartedBehind: word = L"遅延"; icon = 18; break;
    case kTaskStateStarted: word = L"進行"; icon = 17; break;
    case kTaskStateLate: word = L"遅延"; icon = 19; break;
    case kTaskStateWaitingLate: word = L"待機"; icon = 19; break;
    case kTaskStateWaiting: word = L"待機"; icon = 16; break;
    case kTaskStateDone: word = L"完了"; icon = -1; break;
    default: break;
    }

    ToDoItemInfo info;
    info.Build(task, doc_, date_format_.c_str());
    QString status = Q(info.FormatStatus(status_format_));
    // Trailing blanks would widen the measured status and push the right-aligned text away from
    // the edge.
    while (!status.isEmpty() && status.back().isSpace())
        status.chop(1);
    const QString name = Q(ExpandTaskNameTemplate(name_format_, task));
    const QFontMetrics metrics(painter.font());
    const int statusWidth = metrics.horizontalAdvance(status) + 16;
    const int labelWidth = LabelColumnWidth();

    if (!faded && icon >= 0)
        DrawChartIcon(icon, painter, 255, rect.left() + 4, rect.top() + (RowHeight() - 16) / 2);
    painter.setPen(text);
    if (!group_view_) {
        const QRect wordRect(rect.left() + 22, rect.top(), labelWidth - 22, rect.height());
        painter.drawText(wordRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(QString::fromWCharArray(word), Qt::ElideRight, wordRect.width()));
    }
    int x = rect.left() + labelWidth;
    // QRect::right() is the last pixel inside, so 1 is added to get an exclusive edge. In a
    // grouped row 200 pixels wide starting at 0, a status text of 40 takes 56, so the name ends at
    // 144; with check boxes it starts at 22 + 16 = 38 and gets 106 pixels. Without valid progress
    // the name may use the whole rest of the row.
    const int right = info.progress_ok ? rect.right() + 1 - statusWidth : rect.right() + 1;
    if (check_flag_) {
        const bool checked = pane_ != nullptr && pane_->IsCheckValid(task);
        VornApp::DrawThemedCheckBox(painter, QRect(x, rect.top() + (rect.height() - 13) / 2, 13, 13), selectedLook,
                                    checked, this);
        x += 16;
    }
    if (x < right) {
        const QRect nameRect(x, rect.top(), right - x, rect.height());
        painter.setPen(text);
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(name, Qt::ElideRight, nameRect.width()));
    }
    if (info.progress_ok) {
        const QRect statusRect(rect.right() + 1 - statusWidth, rect.top(), statusWidth - 4, rect.height());
        // Red marks a task whose actual progress is behind the expected one.
        painter.setPen(info.expected_pct > info.actual_pct ? QColor(255, 0, 0) : QColor(0, 0, 0));
        painter.drawText(statusRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, status);
    }
    if (viewcmd::IsDebugDisplayOn()) {
        // The two-digit counter is shared by all task rows and wraps after 99, so a changed number
        // shows that a row was painted again.
        paint_count_ = (paint_count_ + 1) % 100;
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::asprintf("%02d", paint_count_));
    }
}

void CBarListCtrl::PaintHeaderRow(QPainter& painter, const QRect& rect, int row)
{
    painter.fillRect(rect, palette().color(QPalette::Base));
    const QRect inset = rect.adjusted(6, 0, -6, 0);
    const int count = pane_ != nullptr ? pane_->RowByte(row) : 0;
    // The name is cut to 80 characters before the count is added, and the whole caption is then
    // elided to the row, so in a narrow pane the count can be elided too.
    const QString caption = Q(GetItemText(row).substr(0, 80)) + QStringLiteral("(%1)").arg(count);
    const QFontMetrics metrics(painter.font());
    const QString shown = metrics.elidedText(caption, Qt::ElideRight, inset.width());
    const QRect measured = painter.boundingRect(inset, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shown);
    painter.setPen(QColor(32, 96, 153));
    painter.drawText(inset, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, shown);
    // The line after the caption starts 2 pixels past the text and is left out when the caption
    // leaves no room for it.
    if (measured.right() + 1 + 2 < inset.right() + 1) {
        const int y = (measured.top() + measured.bottom() + 1 + 1) / 2;
        painter.setPen(QPen(header_pen_, 0));
        painter.drawLine(measured.right() + 1 + 2, y, inset.right(), y);
    }
}

// ---- input -------------------------------------------------------------------------------

void CBarListCtrl::RowSelectedByUser(int row)
{
    if (pane_ != nullptr)
        pane_->OnListItemChanged(row);
}

void CBarListCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    if (event->button() == Qt::LeftButton) {
        // The row must be selected before the check box is handled, because ClickCheckBox acts on
        // the document's selected task and uses the row only for its position.
        SelectRowByUser(row);
        if (check_flag_ && row >= 0)
            ClickCheckBox(row, pos);
    } else if (event->button() == Qt::RightButton) {
        SelectRowByUser(row);
        RequestContextMenu(pos);
    }
    event->accept();
}

void CBarListCtrl::ClickCheckBox(int row, const QPoint& viewportPos)
{
    const QRect rect = GetItemRect(row);
    const int left = rect.left() + CheckBoxOffset();
    const int right = std::min(left + 16, rect.right() + 1);
    // The hit area is half-open: 16 pixels from the box's offset, cut at the row's right edge.
    // With left at 22, x from 22 to 37 counts.
    if (viewportPos.x() < left || viewportPos.x() >= right || doc_ == nullptr)
        return;
    CTask* task = doc_->GetSelectedTask();
    // The mark of a task an owner restriction keeps stays, and says why.
    if (task != nullptr && doc_->selection.size() == 1 && doc_->IsTaskRestricted(task)) {
        TellRestricted(RestrictedRefusalText(RestrictedEdit::Change));
        return;
    }
    if (task == nullptr || !doc_->CanCheckTask(task))
        return;
    // The toggle starts from the same test that paints the box, so a click reverses what the user
    // sees, even where the stored mark no longer counts.
    const bool inForce = pane_ != nullptr && pane_->IsCheckValid(task);
    // The change has to be noted before the mark is set and committed after it, so that both
    // belong to one task change.
    doc_->NoteTaskChange(task);
    doc_->SetTaskCheck(task, !inForce);
    doc_->CommitTaskChange();
    if (pane_ != nullptr)
        pane_->OnListActivity();
    viewport()->repaint();
}

void CBarListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so the second click of a double click
    // doesn't toggle the check box.
    if (event->button() == Qt::LeftButton && pane_ != nullptr)
        pane_->Host().PostCommand(kCmdFocusView);
    event->accept();
}

void CBarListCtrl::RequestContextMenu(const QPoint& viewportPos)
{
    if (pane_ == nullptr)
        return;
    // mapTo needs the pane to be an ancestor of the viewport; ShowContextMenu expects pane
    // coordinates.
    pane_->ShowContextMenu(viewport()->mapTo(pane_, viewportPos));
}

void CBarListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button asks on its press; the menu key asks here.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = GetSelectedRow();
        if (row >= 0)
            RequestContextMenu(GetItemRect(row).center());
    }
    event->accept();
}

void CBarListCtrl::SelectItemRow(int row)
{
    // Starts at the given row and takes the first task at or below it, so a header row leads to
    // the task under it. A negative row counts as 0; with no task left the selection stays as it
    // is.
    for (int i = std::max(0, row); i < GetItemCount(); ++i) {
        CTask* task = GetItemTask(i);
        if (task == nullptr)
            continue;
        if (doc_ != nullptr) {
            doc_->ClearSelection();
            const bool changed = doc_->SelectTask(task);
            if (changed)
                AnnounceTasksChanged();
        }
        VornApp::NotifySelectionChanged(nullptr);
        return;
    }
}

void CBarListCtrl::StepItemRow(int row, int direction)
{
    // Headers are skipped, and at either end of the list the selection stays put. The direction
    // must be 1 or -1, since 0 would never leave the loop on a header.
    for (int i = row + direction; i >= 0 && i < GetItemCount(); i += direction)
        if (GetItemTask(i) != nullptr) {
            SelectItemRow(i);
            return;
        }
}

bool CBarListCtrl::event(QEvent* event)
{
    // The list's keys (Backspace, Ctrl+C, single letters) win over the main
    // window's shortcuts while the list has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // firing a shortcut. Keys without text, such as the arrows, are not claimed here.
        if (key->key() == Qt::Key_Backspace || key->matches(QKeySequence::Copy) ||
            (key->modifiers() == Qt::NoModifier && key->text().size() == 1)) {
            event->accept();
            return true;
        }
    }
    return CTaskRowList::event(event);
}

void CBarListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Dropping the keypad flag lets the numeric pad's Enter and arrows work like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    auto command = [this](int id) {
        if (pane_ == nullptr)
            return;
        // The pane runs the ids of its own table, such as 33160 (back) and 33134 (copy); ids it
        // declines, such as 33010, go to the host.
        if (!pane_->OnToDoCommand(id))
            pane_->Host().SendCommand(id);
    };
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_PageUp: PageRows(-1); break;
        case Qt::Key_PageDown: PageRows(1); break;
        case Qt::Key_End: SelectItemRow(GetItemCount() - 1); break;
        case Qt::Key_Home: SelectItemRow(0); break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int selected = GetSelectedRow();
            if (selected >= 0)
                StepItemRow(selected, key == Qt::Key_Up ? -1 : 1);
            else
                SelectItemRow(0);
            break;
        }
        case Qt::Key_Return:
        // Enter only arms the flag here; the task is opened when the key is released.
        case Qt::Key_Enter: enter_pressed_ = true; break;
        case Qt::Key_Backspace: command(33160); break;
        case Qt::Key_S: command(33010); break;
        case Qt::Key_E: command(33011); break;
        case Qt::Key_C: command(33012); break;
        case Qt::Key_P: command(33168); break;
        default: break;
        }
    } else if (mods == Qt::ControlModifier && key == Qt::Key_C) {
        command(33134);
    } else if (mods == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        command(key == Qt::Key_Left ? 33152 : 33154);
    }
    // Every key counts as handled: the list never searches its rows.
    event->accept();
}

void CBarListCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // Releases made by auto-repeat are skipped before the flag is read, so holding Enter opens the
    // task once, at the real release. A release whose press went to another widget finds the flag
    // unset and does nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
        std::exchange(enter_pressed_, false) && pane_ != nullptr)
        pane_->Host().PostCommand(kCmdOpenTask);
    event->accept();
}
