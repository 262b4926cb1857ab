/*
 * Shows a notice that refuses to close until a guard time has passed. The constructor lays out the
 * window from font measurements; the public text fields are read at the first show, when
 * Initialise loads the body, marks its links and starts the guard clock. The button and Enter go
 * through reject and accept, which like done ask MayClose first. A click on a link comes back from
 * the body as a character range for FollowLink, while paintEvent draws the bands and the title
 * around the body.
 */
#include "dialogs/DlgNotify.h"

#include "foundation/base/Clock.h"
#include "panes/CommentLinks.h"
#include "panes/HelpTopics.h"
#include "panes/RichEditCtrl2.h"
#include "view/SharedFonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The window's layout in pixels: 298 x 170 dialog units of an 8-point
// dialog font, the body at 7, 31 (284 x 107), "閉じる" at 123, 147 (50 x 14).
struct Units {
    double x;
    double y;
    // Four horizontal units make one average character width, eight vertical units one font
    // height. Adding 0.5 before the cut to int rounds to the nearest pixel: with x = 6, 7 units
    // give 10.5 + 0.5 = 11.
    int X(int du) const { return static_cast<int>(du * x / 4 + 0.5); }
    int Y(int du) const { return static_cast<int>(du * y / 8 + 0.5); }
};

Units DialogUnits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {metrics.averageCharWidth(), metrics.height()};
}

const QColor kHeaderColor(222, 230, 255);
const QColor kFooterColor(240, 240, 240);

} // namespace

CDlgNotify::CDlgNotify(QWidget* parent) : QDialog(parent)
{
    fonts::InstallFontSubstitutions();
    setObjectName(QStringLiteral("238"));
    setWindowTitle(QStringLiteral("Vorn.5 Professional"));
    title_font_ = QFont(QStringLiteral("メイリオ"), 12);
    body_font_ = QFont(QStringLiteral("メイリオ"), 10);
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    const Units du = DialogUnits(dialogFont);
    setFixedSize(du.X(298), du.Y(170));

    body_ = new CRichEditCtrl2(true, this);
    body_->setObjectName(QStringLiteral("1015"));
    body_->setReadOnly(true);
    body_->setGeometry(du.X(7), du.Y(31), du.X(284), du.Y(107));
    body_->setFont(body_font_);
    body_->link_marking = true;
    body_->link_kinds = LinkKinds{};
    body_->on_link_click = [this](int start, int end) { FollowLink(start, end); };

    close_ = new QPushButton(QStringLiteral("閉じる"), this);
    close_->setObjectName(QStringLiteral("2"));
    close_->setGeometry(du.X(123), du.Y(147), du.X(50), du.Y(14));
    close_->setAutoDefault(false);
    // Calls the override, so the guard time holds for the button too.
    connect(close_, &QPushButton::clicked, this, [this]() { reject(); });
    help_folder_ = HelpFolder();
}

CDlgNotify::~CDlgNotify() = default;

void CDlgNotify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!initialised_)
        Initialise();
}

void CDlgNotify::Initialise()
{
    initialised_ = true;
    // Also taken when both texts are empty.
    if (!rich_text.empty() || plain_text.empty()) {
        body_->clear();
        body_->SetFormatted(true);
        body_->MarkLinks(-1);
        body_->SetRtf(rich_text);
    } else {
        body_->setPlainText(QString::fromStdWString(plain_text));
        body_->SetFormatted(true);
    }
    body_->MarkLinks(-1);
    QTextCursor start = body_->textCursor();
    start.movePosition(QTextCursor::Start);
    body_->setTextCursor(start);
    // Taken last, so the guard time starts once the body is filled, and cut to 32 bits for the
    // unsigned difference in MayClose.
    opened_at_ = static_cast<uint32_t>(TickCountMs());
}

void CDlgNotify::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// False until the first show has run Initialise. The limit itself is still too early: 3000 ms
// refuses, 3001 closes. Across a wrap, a start at 0xFFFFFF00 and a tick of 0x00000B00 give 0xC00 =
// 3072 ms.
bool CDlgNotify::MayClose() const
{
    // Unsigned, so the difference survives the tick's wrap-around.
    return initialised_ && static_cast<uint32_t>(static_cast<uint32_t>(TickCountMs()) - opened_at_) > kGuardMs;
}

void CDlgNotify::accept()
{
    if (MayClose())
        QDialog::accept();
}

void CDlgNotify::reject()
{
    if (MayClose())
        QDialog::reject();
}

// QDialog's own accept() and reject() end in done(); a direct call of done() meets the guard here
// as well.
void CDlgNotify::done(int result)
{
    if (MayClose())
        QDialog::done(result);
}

void CDlgNotify::FollowLink(int start, int end)
{
    const std::wstring text = body_->GetTextRange(start, end).toStdWString();
    CommentLinkContext context;
    context.help_folder = help_folder_;
    static CommentLinkHost desktop;
    // The body's kinds: web, secure web and help; files, mail and tasks are
    // never links here.
    FollowCommentLink(text, body_->link_kinds, context, link_host_ != nullptr ? *link_host_ : desktop);
}

void CDlgNotify::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect edit = body_->geometry();
    const int bandTop = edit.top() - 8;
    // QRect's bottom() is the last row inside, hence the + 1: a body at 50 with height 160 has its
    // bottom at 209, so the white band starts at 42 and the footer at 218.
    const int bandBottom = edit.bottom() + 1 + 8;
    painter.fillRect(QRect(0, 0, width(), bandTop), kHeaderColor);
    painter.fillRect(QRect(0, bandTop, width(), bandBottom - bandTop), Qt::white);
    painter.fillRect(QRect(0, bandBottom, width(), height() - bandBottom), kFooterColor);
    // The title: from the body's left to its right edge, from 2 pixels down
    // to 9 pixels above the body.
    const QRect titleRect(QPoint(edit.left(), 2), QPoint(edit.right(), edit.top() - 9 - 1));
    painter.setFont(title_font_);
    painter.setPen(Qt::black);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdWString(title));
}
