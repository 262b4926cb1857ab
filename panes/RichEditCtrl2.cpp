/*
 * An editor that takes in plain text only but can carry character and paragraph formats, read and
 * written as RTF. Keys and menu items all end in RunCommand, which tests for itself whether the
 * control may be written to or formatted. The first formatting command passes through
 * SetFormatted, which clears the old formats before the new one is applied. Links are kept in
 * links_ as cursors that move with the text; the mouse handlers find them through CharacterAt and
 * LinkAt. Typing does not look for new links by itself: MarkLinks has to be called again.
 */
#include "panes/RichEditCtrl2.h"

#include "panes/ClipboardText.h"
#include "panes/TextDocumentRtf.h"

#include "foundation/base/Clock.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>

namespace {

QIcon FaceIcon(const RichEditMenuFace& face)
{
    if (!face.swatch && !face.bold_glyph)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (face.swatch) {
        painter.fillRect(QRect(2, 2, 12, 12), *face.swatch);
        painter.setPen(Qt::black);
        // A one-pixel outline reaches one pixel beyond its rectangle's size, so 11 here frames the
        // filled square of 12.
        painter.drawRect(QRect(2, 2, 11, 11));
    } else {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("B"));
    }
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(pixmap);
}

// The format of a reset: automatic colours, no bold, no strike-out.
void CleanFormat(QTextCharFormat& format)
{
    format.clearForeground();
    format.clearBackground();
    format.setFontWeight(QFont::Normal);
    format.setFontStrikeOut(false);
}

QString Timestamp()
{
    const LocalDateTime now = LocalNow();
    // A four-digit year gives 16 characters and the terminator, which fits.
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute);
    return QString::fromLatin1(text);
}

} // namespace

CRichEditCtrl2::CRichEditCtrl2(bool richFormatting, QWidget* parent)
    : QTextEdit(parent), rich_formatting_(richFormatting)
{
    setAcceptRichText(false);
    // Tab and Shift+Tab move the focus on, as in an edit of a dialog: a tab
    // character never goes into a task's name or comment from the key, so
    // moving through the window with Tab edits nothing.
    setTabChangesFocus(true);
    // Mouse moves must arrive without a pressed button too, or mouseMoveEvent could not change the
    // pointer over a link.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    for (int id : RichEditFormatMenu()) {
        if (id == kRichEditSeparator)
            continue;
        // The actions are children of the control and are reused by each full menu. They get no
        // shortcut of their own, because the keys go through AcceleratorCommand.
        auto* action = new QAction(this);
        const RichEditMenuFace face = ParseRichEditMenuText(RichEditMenuText(id));
        action->setText(face.label);
        action->setIcon(FaceIcon(face));
        action->setData(id);
        if (id == ID_REDIT_TARGET_DEVICE)
            action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id]() { RunCommand(id); });
        actions_[id] = action;
    }
    run_menu = [](QMenu& menu, const QPoint& globalPos) { menu.exec(globalPos); };
    SetWordWrap(true);
}

CRichEditCtrl2::~CRichEditCtrl2() = default;

// ---- links ----------------------------------------------------------------------

void CRichEditCtrl2::MarkLinks(int scrollPosition)
{
    // The order matters: the marks already held are trimmed first, the emptied ones dropped next,
    // and only then are new ranges compared with what is left.
    if (!link_marking)
        return;
    // -1 keeps the present scroll position; any other value is the position set at the end.
    const int scroll = scrollPosition == -1 ? verticalScrollBar()->value() : scrollPosition;
    const QString text = document()->toPlainText();
    // A marked link grows with the text typed at its end: a blank or a line
    // break typed after an address, a line break after a file or task link,
    // and all that follows, is no part of the link. Each mark ends where its
    // kind's links end again (LinkEnd).
    for (MarkedLink& link : links_) {
        QTextCursor& c = link.cursor;
        if (!c.hasSelection())
            continue;
        const int start = c.selectionStart();
        // The prefix length is capped at what is left of the mark, since part of the prefix may
        // have been deleted. An address marked from 0 to 10 that grew to 12 by a typed blank and
        // letter is cut back to 10.
        const int end = LinkEnd(text, start, std::min(link.prefix_length, c.selectionEnd() - start), link.kind);
        if (end < c.selectionEnd()) {
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
        }
    }
    // Links whose text was deleted leave empty cursors behind.
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [](const MarkedLink& link) { return !link.cursor.hasSelection(); }),
                 links_.end());
    // A mark that this search no longer reports stays in the list until its text is gone or SetRtf
    // clears it.
    for (const LinkRange& range : FindLinkRanges(text, link_kinds)) {
        if (range.end <= range.start)
            continue;
        // Only an exact match counts as known. A range that differs at one end is added beside the
        // old mark, and GetLinkRanges joins the two where they overlap.
        const bool known = std::any_of(links_.begin(), links_.end(), [&](const MarkedLink& link) {
            return link.cursor.selectionStart() == range.start && link.cursor.selectionEnd() == range.end;
        });
        if (known)
            continue;
        // The document moves a cursor along when text before it changes, which stored offsets
        // would not do.
        QTextCursor cursor(document());
        cursor.setPosition(range.start);
        cursor.setPosition(range.end, QTextCursor::KeepAnchor);
        links_.push_back(
            MarkedLink{cursor, range.kind, static_cast<int>(link_kinds.prefix[static_cast<size_t>(range.kind)].size())});
    }
    ApplyLinkSelections();
    verticalScrollBar()->setValue(scroll);
    viewport()->update();
}

void CRichEditCtrl2::ApplyLinkSelections()
{
    // Extra selections are painted over the text and are no part of the document, so the link
    // colour and underline do not get into the RTF. Setting them replaces the control's whole
    // list.
    QList<QTextEdit::ExtraSelection> selections;
    for (const MarkedLink& link : links_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = link.cursor;
        selection.format.setFontUnderline(true);
        selection.format.setForeground(palette().link());
        selections.append(selection);
    }
    setExtraSelections(selections);
}

std::vector<std::pair<int, int>> CRichEditCtrl2::GetLinkRanges() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const MarkedLink& link : links_)
        if (link.cursor.hasSelection())
            ranges.emplace_back(link.cursor.selectionStart(), link.cursor.selectionEnd());
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& range : ranges) {
        // Because the ranges are sorted, comparing with the last merged one is enough. 0 to 10 and
        // 5 to 15 become 0 to 15, while 0 to 10 and 10 to 20 only touch and stay two links.
        if (!merged.empty() && range.first < merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

std::pair<int, int> CRichEditCtrl2::LinkAt(int position) const
{
    if (position < 0)
        return {-1, -1};
    // The end is exclusive: in a link from 5 to 9, position 8 is a hit and 9 is not.
    for (const auto& range : GetLinkRanges())
        if (position >= range.first && position < range.second)
            return range;
    return {-1, -1};
}

int CRichEditCtrl2::CharacterAt(const QPoint& viewportPos) const
{
    // The layout's rectangles are in document coordinates, so the scroll offsets are added first.
    const QPointF point(viewportPos.x() + horizontalScrollBar()->value(),
                        viewportPos.y() + verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        if (!blockRect.contains(point))
            continue;
        const QTextLayout* textLayout = block.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            const QRectF lineRect = line.rect().translated(blockRect.topLeft());
            if (point.y() < lineRect.top() || point.y() >= lineRect.bottom())
                continue;
            const qreal x = point.x() - blockRect.left();
            // xToCursor would give a nearby character even for a point beside the text, and a
            // click far to the right of a link at the line's end would then count as a click on
            // it.
            if (x < line.x() || x >= line.x() + line.naturalTextWidth())
                return -1;
            // xToCursor counts from the start of the block: 7 in a block that begins at 40 gives
            // 47.
            return block.position() + line.xToCursor(x, QTextLine::CursorOnCharacter);
        }
        return -1;
    }
    return -1;
}

QString CRichEditCtrl2::GetTextRange(int start, int end) const
{
    const QString text = document()->toPlainText();
    // The end is clamped against the clamped start, so a reversed range gives an empty text. In a
    // text of 5 characters, 3 to 99 gives the last two and 4 to 2 gives none.
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    return text.mid(start, end - start);
}

// ---- RTF and formats -------------------------------------------------------------

std::string CRichEditCtrl2::GetRtf() const { return SaveDocumentAsRtf(*document()); }

bool CRichEditCtrl2::SetRtf(std::string_view rtf)
{
    // The old marks point into text that is about to be replaced. New ones appear only after a
    // later MarkLinks call, and formatted_ is left as it was.
    links_.clear();
    setExtraSelections({});
    const bool read = LoadRtfIntoDocument(rtf, *document());
    selectAll();
    return read;
}

// Cleans the selected text or, without a selection, the format used for the next typed text. The
// paragraphs touched lose their indent in both cases.
void CRichEditCtrl2::ResetFormat()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat format = currentCharFormat();
        CleanFormat(format);
        setCurrentCharFormat(format);
    } else {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        struct Piece {
            int from;
            int to;
            QTextCharFormat format;
        };
        // The pieces are collected before anything is changed, because setting a format can split
        // or join the fragments being walked. A selection from 5 to 12 over fragments 0 to 8 and 8
        // to 18 gives the pieces 5 to 8 and 8 to 12.
        std::vector<Piece> pieces;
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int from = std::max(start, fragment.position());
                const int to = std::min(end, fragment.position() + fragment.length());
                if (from < to) {
                    // Starting from the fragment's own format keeps its font and size. Merging a
                    // clean format would not do, since a merge adds or overwrites properties but
                    // removes none.
                    QTextCharFormat format = fragment.charFormat();
                    CleanFormat(format);
                    pieces.push_back({from, to, format});
                }
            }
        QTextCursor edit(document());
        edit.beginEditBlock();
        for (const Piece& piece : pieces) {
            edit.setPosition(piece.from);
            edit.setPosition(piece.to, QTextCursor::KeepAnchor);
            edit.setCharFormat(piece.format);
        }
        edit.endEditBlock();
    }
    QTextCursor edit(document());
    edit.beginEditBlock();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(0);
        format.setTextIndent(0);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        // A block's length includes its paragraph separator. A selection that ends exactly where a
        // paragraph starts still takes that paragraph in: for a block from 0 to 10 and an end of
        // 10 the loop goes on.
        if (block.position() + block.length() > end)
            break;
    }
    edit.endEditBlock();
}

void CRichEditCtrl2::SetFormatted(bool formatted)
{
    // A change in either direction resets the whole text. ResetFormat works on the control's own
    // selection, so everything is selected for it and the user's cursor is put back afterwards.
    if (formatted != formatted_) {
        const QTextCursor saved = textCursor();
        selectAll();
        ResetFormat();
        setTextCursor(saved);
    }
    formatted_ = formatted;
    MarkLinks(-1);
}

void CRichEditCtrl2::SetWordWrap(bool wrap)
{
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    word_wrap_ = wrap;
    viewport()->update();
}

void CRichEditCtrl2::SetLinePadding(int padding, int bottom)
{
    // The document's format changes, its text does not: no owner hears of it.
    const QSignalBlocker quiet(this);
    document()->setDocumentMargin(0);
    // The padding lies outside the viewport, so the control has to fill it with the text's
    // background colour itself.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setViewportMargins(padding, padding, padding, bottom);
}

void CRichEditCtrl2::MergeFormat(const QTextCharFormat& modifier)
{
    // Only the properties set in the modifier are changed, so making red text bold keeps it red.
    // Without a selection the result applies to what is typed next.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(modifier);
        return;
    }
    QTextCharFormat format = currentCharFormat();
    format.merge(modifier);
    setCurrentCharFormat(format);
}

void CRichEditCtrl2::Indent(int twips)
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // An outdent stops at the left edge instead of going negative. The paragraph's other
        // properties stay, as the format is a changed copy of its own.
        format.setLeftMargin(std::max(0.0, format.leftMargin() + twips / kTwipsPerPixel));
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        if (block.position() + block.length() > end)
            break;
    }
    edit.endEditBlock();
}

// ---- commands --------------------------------------------------------------------

RichEditState CRichEditCtrl2::GetState() const
{
    return RichEditState{isReadOnly(), rich_formatting_, formatted_, word_wrap_};
}

QAction* CRichEditCtrl2::GetAction(int id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CRichEditCtrl2::UpdateCommandStates()
{
    const RichEditState state = GetState();
    for (const auto& [id, action] : actions_) {
        const RichEditCommandState command = GetRichEditCommandState(id, state);
        action->setEnabled(command.enabled);
        // setChecked does not emit triggered, so bringing the tick up to date does not run the
        // wrap command.
        if (action->isCheckable())
            action->setChecked(command.checked);
    }
}

void CRichEditCtrl2::CopySelection()
{
    const QTextCursor cursor = textCursor();
    QString text = GetTextRange(cursor.selectionStart(), cursor.selectionEnd());
    // Line breaks go out as CR LF pairs, the form Windows programs expect in clipboard text.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    CopyTextToClipboard(text.toStdWString());
}

void CRichEditCtrl2::RunCommand(int id)
{
    // Tested here as well, because keys reach this method without a look at the action's enabled
    // state.
    const bool writable = !isReadOnly();
    const bool formatting = writable && rich_formatting_;
    switch (id) {
    case ID_REDIT_COPY: CopySelection(); break;
    case ID_REDIT_CUT:
        if (writable) {
            CopySelection();
            textCursor().removeSelectedText();
        }
        break;
    case ID_REDIT_PASTE:
        if (writable) {
            std::wstring text;
            if (GetClipboardText(text))
                insertPlainText(QString::fromStdWString(text));
        }
        break;
    case ID_REDIT_TIMESTAMP:
        if (writable)
            insertPlainText(Timestamp());
        break;
    case ID_REDIT_BOLD:
        if (formatting) {
            // This must come before the merge: on text not yet formatted it resets everything and
            // would wipe out the format just applied. On formatted text it only marks the links
            // again.
            SetFormatted(true);
            QTextCharFormat modifier;
            modifier.setFontWeight(QFont::Bold);
            modifier.setFontStrikeOut(false);
            MergeFormat(modifier);
        }
        break;
    case ID_REDIT_MARKER_YELLOW:
    case ID_REDIT_RED:
    case ID_REDIT_BLUE:
    case ID_REDIT_GREEN:
        if (formatting) {
            SetFormatted(true);
            QTextCharFormat modifier;
            // RichEditCommandColor has a colour for each of these four ids. An id added to these
            // cases needs one there too, or the dereference has no value to read.
            if (id == ID_REDIT_MARKER_YELLOW)
                modifier.setBackground(*RichEditCommandColor(id));
            else
                modifier.setForeground(*RichEditCommandColor(id));
            MergeFormat(modifier);
        }
        break;
    case ID_REDIT_CLEAR:
        if (formatting && formatted_)
            ResetFormat();
        break;
    case ID_REDIT_INDENT_UP:
    case ID_REDIT_INDENT_DOWN:
        if (formatting) {
            if (!formatted_)
                SetFormatted(true);
            Indent(id == ID_REDIT_INDENT_UP ? kRichEditIndentStep : -kRichEditIndentStep);
        }
        break;
    case ID_REDIT_TARGET_DEVICE: SetWordWrap(!word_wrap_); break;
    default: break;
    }
}

std::unique_ptr<QMenu> CRichEditCtrl2::CreateContextMenu()
{
    UpdateCommandStates();
    auto menu = std::make_unique<QMenu>(this);
    const bool full = rich_formatting_;
    for (int id : full ? RichEditFormatMenu() : RichEditPlainMenu()) {
        if (id == kRichEditSeparator) {
            menu->addSeparator();
            continue;
        }
        // Not null for either menu: the three ids of the plain menu are also in the format list
        // from which the constructor made the actions.
        QAction* action = GetAction(id);
        if (full) {
            menu->addAction(action);
            continue;
        }
        // The plain menu names cut, copy and paste without their keys; its
        // items still carry out the shared actions.
        QAction* item = menu->addAction(RichEditPlainMenuText(id));
        item->setEnabled(action->isEnabled());
        item->setData(id);
        connect(item, &QAction::triggered, this, [this, id]() { RunCommand(id); });
    }
    return menu;
}

// ---- input -----------------------------------------------------------------------

int CRichEditCtrl2::AcceleratorCommand(const QKeyEvent& event)
{
    // Arrow and Insert keys of the number pad carry the keypad flag, which is masked out so that
    // they count too. The other modifiers must match exactly: Ctrl+Shift+V is no command here.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        switch (event.key()) {
        case Qt::Key_C: return ID_REDIT_COPY;
        case Qt::Key_X: return ID_REDIT_CUT;
        case Qt::Key_V: return ID_REDIT_PASTE;
        case Qt::Key_Right: return ID_REDIT_INDENT_UP;
        case Qt::Key_Left: return ID_REDIT_INDENT_DOWN;
        default: return 0;
        }
    }
    if (modifiers == Qt::ShiftModifier && event.key() == Qt::Key_Insert)
        return ID_REDIT_PASTE;
    return 0;
}

bool CRichEditCtrl2::event(QEvent* event)
{
    // The control's keys come before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && AcceleratorCommand(*static_cast<QKeyEvent*>(event)) != 0) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void CRichEditCtrl2::keyPressEvent(QKeyEvent* event)
{
    // The key is used up even when RunCommand does nothing, so Ctrl+Right in a control without
    // formatting does not fall back to the base class's word movement.
    if (const int id = AcceleratorCommand(*event)) {
        RunCommand(id);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CRichEditCtrl2::contextMenuEvent(QContextMenuEvent* event)
{
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos())))
        return;
    // The menu is destroyed on return and takes the plain items with it, while the shared actions
    // belong to the control and live on.
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    if (run_menu)
        run_menu(*menu, event->globalPos());
    event->accept();
}

void CRichEditCtrl2::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !on_link_click)
        return;
    // Off the text CharacterAt gives -1, which LinkAt turns into a start of -1, so no click is
    // reported.
    const auto [start, end] = LinkAt(CharacterAt(event->position().toPoint()));
    if (start >= 0)
        on_link_click(start, end);
}

void CRichEditCtrl2::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool overLink = LinkAt(CharacterAt(event->position().toPoint())).first >= 0;
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// Together with insertFromMimeData this keeps the base class's own pastes and drops to plain text;
// a source without text, such as an image alone, is refused.
bool CRichEditCtrl2::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void CRichEditCtrl2::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

QMimeData* CRichEditCtrl2::createMimeDataFromSelection() const
{
    // The base class calls this for its own copies and drags. The caller owns the object, and line
    // breaks stay single line feeds here, unlike in CopySelection.
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setText(GetTextRange(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
