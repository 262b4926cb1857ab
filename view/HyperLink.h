// A text label turned into a link: coloured (normal, hover, visited), a
// pointing hand and underlined while the mouse is over it, and a click (or
// the space bar while it has the focus) opens its target with the desktop.
//
// Only these targets are ever opened, through QDesktopServices: http, https
// and mailto addresses (parsed, not substring-tested) and existing local
// files or folders (an absolute path or a file: address). Anything else is
// refused and nothing is executed.
#pragma once

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QObject;

// Whether a target may be opened (see the file comment).
bool IsOpenableLinkTarget(const std::wstring& target);
// Opens an openable target with the desktop; false when refused or the
// opener failed.
bool OpenLinkTarget(const std::wstring& target);

class CHyperLink {
public:
    CHyperLink();
    virtual ~CHyperLink();
    CHyperLink(const CHyperLink&) = delete;
    CHyperLink& operator=(const CHyperLink&) = delete;

    // Makes the label a link (true); the owner keeps this object while the
    // label lives. A label carries one link: a second Attach of another
    // object takes it over.
    bool Attach(QLabel* label);
    // The link of a label, or null.
    static CHyperLink* FromLabel(const QLabel* label);

    // The target; an empty one makes a link that opens nothing and shows no
    // hand.
    void SetTarget(const std::wstring& target);
    const std::wstring& GetTarget() const { return target_; }
    // A command called with its id after the target was opened (0: none).
    void SetCommand(int id, std::function<void(int)> sink);
    // The link is underlined also when the mouse is not over it.
    void SetAlwaysUnderlined(bool on);

    // Opens the target (when there is one), marks the link visited and
    // calls the command. True when the target was opened.
    bool Open();

    bool IsHovering() const { return hovering_; }
    bool IsVisited() const { return visited_; }
    QLabel* Label() const { return label_.data(); }
    // The text colour in force (hover, else visited, else normal).
    QColor CurrentColour() const;

    // Program-wide colours (0x00BBGGRR, as the colour scheme stores them).
    static void SetColours(uint32_t normal, uint32_t hover, uint32_t visited);
    static QColor NormalColour();
    static QColor HoverColour();
    static QColor VisitedColour();

    virtual void OnHoverBegin() {}
    virtual void OnHoverEnd() {}

private:
    class Filter;
    friend class Filter;
    void BeginHover();
    void EndHover();
    void Refresh();

    std::wstring target_;
    int command_ = 0;
    std::function<void(int)> command_sink_;
    QPointer<QLabel> label_;
    std::unique_ptr<Filter> filter_;
    bool hovering_ = false;
    bool always_underlined_ = false;
    bool visited_ = false;
};
