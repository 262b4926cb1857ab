/*
 * Makes a label behave as a link by means of an event filter and a pointer stored as a property on
 * the label. Mouse and key events go through Filter to BeginHover, EndHover or Open, and Refresh
 * then derives colour, underline and cursor from the current state. Open hands the target to
 * OpenLinkTarget, which tries it as a web address first and as a local path second. The three
 * colours are shared by all links of the program.
 */
#include "view/HyperLink.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVariant>

namespace {

constexpr char kLinkProperty[] = "_Hyperlink_Object_Pointer_\\{AFEED740-CC6D-47c5-831D-9848FD916EEF}";

uint32_t g_normal = 0x00FF0000;  // RGB(0, 0, 255)
uint32_t g_hover = 0x000000FF;   // RGB(255, 0, 0)
uint32_t g_visited = 0x00800080; // RGB(128, 0, 128)

// The lowest byte is red: 0x00FF0000 splits into 0, 0, 255, which is blue.
QColor FromColorRef(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The local file or folder a target names, or empty.
QString LocalTarget(const QString& text)
{
    QString path;
    if (text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return {};
        path = url.toLocalFile();
    } else {
        path = text;
    }
    // A relative path is refused, since its meaning would depend on the current directory. A path
    // that does not exist is refused as well.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.exists())
        return {};
    return info.absoluteFilePath();
}

// Returns an invalid QUrl for a refusal. A path such as C:/Docs parses as a URL with the scheme
// "c", matches none of the accepted schemes and is left for LocalTarget.
QUrl WebTarget(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so its path, the recipient, is what must not be empty.
    if (scheme == QStringLiteral("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty())
        return url;
    return {};
}

} // namespace

bool IsOpenableLinkTarget(const std::wstring& target)
{
    const QString text = QString::fromStdWString(target).trimmed();
    if (text.isEmpty())
        return false;
    return WebTarget(text).isValid() || !LocalTarget(text).isEmpty();
}

bool OpenLinkTarget(const std::wstring& target)
{
    const QString text = QString::fromStdWString(target).trimmed();
    if (text.isEmpty())
        return false;
    const QUrl web = WebTarget(text);
    if (web.isValid())
        return QDesktopServices::openUrl(web);
    const QString local = LocalTarget(text);
    if (!local.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
    return false;
}

class CHyperLink::Filter : public QObject {
public:
    explicit Filter(CHyperLink& link) : link_(link) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter acts only on the label the link currently holds.
        if (watched != link_.label_.data())
            return false;
        switch (event->type()) {
        case QEvent::Enter:
            // A link without a target never enters the hover state; Leave needs no such test
            // because EndHover does nothing when no hover is on.
            if (!link_.target_.empty())
                link_.BeginHover();
            break;
        case QEvent::Leave: link_.EndHover(); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                link_.Open();
                return true;
            }
            break;
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                link_.Open();
                return true;
            }
            break;
        // Focus runs the same hooks as the mouse but leaves hovering_ alone, so colour and
        // underline do not change. An override can therefore be called twice in a row, once for
        // each cause.
        case QEvent::FocusIn: link_.OnHoverBegin(); break;
        case QEvent::FocusOut: link_.OnHoverEnd(); break;
        default: break;
        }
        return false;
    }

private:
    CHyperLink& link_;
};

CHyperLink::CHyperLink() : filter_(std::make_unique<Filter>(*this)) {}

CHyperLink::~CHyperLink()
{
    if (QLabel* label = label_.data()) {
        label->removeEventFilter(filter_.get());
        // Another link may have taken the label over; its pointer must then stay in place.
        if (FromLabel(label) == this)
            label->setProperty(kLinkProperty, QVariant());
    }
}

bool CHyperLink::Attach(QLabel* label)
{
    if (label == nullptr)
        return false;
    if (QLabel* old = label_.data())
        old->removeEventFilter(filter_.get());
    label_ = label;
    label->setProperty(kLinkProperty, QVariant::fromValue(static_cast<void*>(this)));
    label->setFocusPolicy(Qt::TabFocus);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->installEventFilter(filter_.get());
    Refresh();
    return true;
}

CHyperLink* CHyperLink::FromLabel(const QLabel* label)
{
    if (label == nullptr)
        return nullptr;
    // A label without the property yields an invalid QVariant, whose value is null.
    return static_cast<CHyperLink*>(label->property(kLinkProperty).value<void*>());
}

void CHyperLink::SetTarget(const std::wstring& target)
{
    target_ = target;
    // Ends a hover in progress, so that OnHoverEnd follows its OnHoverBegin although the link no
    // longer has a target.
    if (target_.empty())
        EndHover();
    Refresh();
}

void CHyperLink::SetAlwaysUnderlined(bool on)
{
    always_underlined_ = on;
    Refresh();
}

void CHyperLink::SetCommand(int id, std::function<void(int)> sink)
{
    command_ = id;
    command_sink_ = std::move(sink);
}

bool CHyperLink::Open()
{
    bool opened = false;
    if (!target_.empty())
        opened = OpenLinkTarget(target_);
    // Set even if the target was empty or refused, and the command runs then too; only the return
    // value tells whether something was opened.
    visited_ = true;
    Refresh();
    if (command_ != 0 && command_sink_)
        command_sink_(command_);
    return opened;
}

QColor CHyperLink::CurrentColour() const
{
    if (hovering_)
        return HoverColour();
    return visited_ ? VisitedColour() : NormalColour();
}

void CHyperLink::SetColours(uint32_t normal, uint32_t hover, uint32_t visited)
{
    // The top byte is dropped. Labels already coloured take the new values at their next Refresh.
    g_normal = normal & 0x00FFFFFF;
    g_hover = hover & 0x00FFFFFF;
    g_visited = visited & 0x00FFFFFF;
}

QColor CHyperLink::NormalColour() { return FromColorRef(g_normal); }
QColor CHyperLink::HoverColour() { return FromColorRef(g_hover); }
QColor CHyperLink::VisitedColour() { return FromColorRef(g_visited); }

void CHyperLink::BeginHover()
{
    if (hovering_)
        return;
    hovering_ = true;
    Refresh();
    OnHoverBegin();
}

void CHyperLink::EndHover()
{
    if (!hovering_)
        return;
    hovering_ = false;
    Refresh();
    OnHoverEnd();
}

void CHyperLink::Refresh()
{
    // The QPointer turns null when the label is destroyed, so state changes after that are kept
    // but not painted.
    QLabel* label = label_.data();
    if (label == nullptr)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, CurrentColour());
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(hovering_ || always_underlined_);
    label->setFont(font);
    if (target_.empty())
        label->unsetCursor();
    else
        label->setCursor(Qt::PointingHandCursor);
    label->update();
}
