/*
 * Keeps a registry of edit controls and gives those that are frames the style's sunken panel.
 * Attach registers a control, adds its focus ring and applies the border; Apply can be called
 * again later to decide anew. The registry does not own the controls: an entry goes when its
 * control is destroyed.
 */
#include "view/ThemedEditBorder.h"

#include "view/FocusRing.h"

#include <QApplication>
#include <QFrame>
#include <QObject>
#include <QStyle>

#include <map>

namespace {

struct Entry {
    bool themed = false;
};

// The registry of attached controls, by their address.
std::map<const QWidget*, Entry>& Registry()
{
    static std::map<const QWidget*, Entry> registry;
    return registry;
}

} // namespace

bool ThemedEditBorder::LoadUxTheme() { return QApplication::style() != nullptr; }

bool ThemedEditBorder::Attach(QWidget* control)
{
    if (control == nullptr || IsAttached(control) || !LoadUxTheme())
        return false;
    // The entry must exist before Apply, which ignores controls that are not registered.
    Registry()[control] = Entry{};
    // The pointer serves only as a key here and is not dereferenced, since the control is already
    // being destroyed.
    QObject::connect(control, &QObject::destroyed, [control]() { Registry().erase(control); });
    FocusRing::Attach(control);
    Apply(control);
    return true;
}

void ThemedEditBorder::Apply(QWidget* control)
{
    auto found = Registry().find(control);
    if (found == Registry().end())
        return;
    Entry& entry = found->second;
    // Remembered before the reset, so that a themed control whose frame was set to NoFrame in the
    // meantime still gets its panel back.
    const bool wasThemed = entry.themed;
    entry.themed = false;
    // A control that is not a QFrame stays registered but counts as not themed.
    auto* frame = qobject_cast<QFrame*>(control);
    if (frame == nullptr)
        return;
    const bool bordered = frame->frameShape() != QFrame::NoFrame;
    if ((wasThemed || bordered) && LoadUxTheme()) {
        entry.themed = true;
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Sunken);
    } else if (wasThemed) {
        // Without a style the plain border is not given back.
        frame->setFrameShape(QFrame::NoFrame);
    }
    frame->update();
}

bool ThemedEditBorder::IsAttached(const QWidget* control) { return Registry().count(control) != 0; }

bool ThemedEditBorder::IsThemed(const QWidget* control)
{
    const auto found = Registry().find(control);
    return found != Registry().end() && found->second.themed;
}

size_t ThemedEditBorder::AttachedCount() { return Registry().size(); }
