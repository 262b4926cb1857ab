/*
 * Fills the status cell of a chart row in three steps: the calendar yields the task's state code,
 * ShownState folds the wait state into it, and StateText turns the result into a word. Both
 * helpers work on plain codes, without a task or a painter. A code without a word leaves the cell
 * with its background alone.
 */
#include "view/ViewColumnStatus.h"

#include "document/VornDoc.h"
#include "model/Calendar.h"
#include "model/Task.h"

#include <QFontMetrics>
#include <QPainter>

int CViewColumnStatus::ShownState(int state, int waitState)
{
    if (waitState != 2)
        return state;
    // A late task that waits goes from 4 to 7, so the cell reads 待機 and not 遅延.
    if (state == kTaskStateLate)
        return kTaskStateWaitingLate;
    if (state == kTaskStateNoPlan || state == kTaskStateDue)
        return kTaskStateWaiting;
    return state;
}

std::wstring CViewColumnStatus::StateText(int state)
{
    switch (state) {
    case 3: return L"進行";
    case 5: return L"予定";
    case 7:
    case 8: return L"待機";
    case 9: return L"中止";
    case 10: return L"完了";
    case 1:
    case 2:
    case 4: return L"遅延";
    default: return {};
    }
}

bool CViewColumnStatus::DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context)
{
    DrawTextCellBackground(params, cell, context);
    CTask* task = params.task;
    if (!task || !params.painter)
        return true;
    CCalendar* calendar = context.doc ? context.doc->GetCalendar(task, false) : nullptr;
    // Covers both a missing document and a document that has no calendar for the task.
    if (!calendar)
        calendar = &CCalendar::ForTask(*task);
    const std::wstring text = StateText(ShownState(calendar->GetTaskState(task), task->GetWaitState()));
    if (text.empty())
        return true;
    int alignment = 0;
    const QRect rect = AlignedTextRect(cell, context.text_layout, alignment);
    QPainter& p = *params.painter;
    const QString elided = QFontMetrics(p.font()).elidedText(QString::fromStdWString(text), Qt::ElideRight, rect.width());
    p.drawText(rect, alignment | Qt::TextSingleLine, elided);
    return true;
}
