/*
 * Draws a user column's cell from the task's own value or, failing that, from the column's default
 * template. CellText makes that choice and reports it through `computed`, which DrawCell uses to
 * set expanded folder texts apart in font and colour. The date format is read once in the
 * constructor, so a later change in the profile does not reach an existing column.
 */
#include "view/ViewColumnUser.h"

#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "model/DisplayTemplates.h"
#include "model/Task.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"

#include <QFontMetrics>
#include <QPainter>

CViewColumnUser::CViewColumnUser(int number, std::wstring name, std::wstring defaultTemplate, const CProfile& store)
    : number_(number), key_(L"User" + std::to_wstring(number)), name_(std::move(name)),
      default_template_(std::move(defaultTemplate)),
      date_format_(store.Get(keys::ColumnDateFmt))
{
}

std::wstring CViewColumnUser::CellText(CTask* task, bool isFileNode, bool& computed) const
{
    computed = false;
    if (!task)
        return {};
    std::wstring value = task->GetUserValue(number_);
    // A stored value wins over the template, and a file node without one stays blank. `computed`
    // turns true even when the expansion gives an empty text.
    if (value.empty() && !default_template_.empty() && !isFileNode) {
        ExpandNameFormat(date_format_, value, task, default_template_);
        computed = true;
    }
    return value;
}

bool CViewColumnUser::DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context)
{
    DrawTextCellBackground(params, cell, context);
    CTask* task = params.task;
    if (!task || !params.painter)
        return true;
    const bool fileNode = context.doc ? context.doc->IsFileNode(task) : task->GetNodeKind() == TaskNodeKind::File;
    bool computed = false;
    const std::wstring text = CellText(task, fileNode, computed);
    int alignment = 0;
    const QRect rect = AlignedTextRect(cell, context.text_layout, alignment);
    if (text.empty() || rect.width() <= 8)
        return true;
    QPainter& p = *params.painter;
    p.save();
    // Font and pen change between save and restore, so later cells do not inherit them. The font
    // must be set before the text is elided, because the width is measured with p.font().
    if (computed && task->folder && task->p) {
        p.setFont(context.medium_font);
        const QColor pen = p.pen().color();
        const uint32_t textRgb = MakeRgb(pen.red(), pen.green(), pen.blue());
        const uint32_t background = context.renderer ? context.renderer->GetLastBackground() : 0xFFFFFF;
        p.setPen(ToQColor(BlendSchemeColor((128u << 24) | textRgb, background)));
    }
    const QString elided = QFontMetrics(p.font()).elidedText(QString::fromStdWString(text), Qt::ElideRight, rect.width());
    p.drawText(rect, alignment | Qt::TextSingleLine, elided);
    p.restore();
    return true;
}
