// A help folder of empty pages with a host that records the pages opened,
// installed for the lifetime of the object; and the readers of the
// program's own help pages (a section by its anchor, the texts it quotes)
// with the texts a dialog shows, to hold the pages against the dialogs.
#pragma once

#include "panes/HelpTopics.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace testsupport {

class RecordingHelpFolder : public HelpHost {
public:
    explicit RecordingHelpFolder(std::initializer_list<const char*> pages)
    {
        for (const char* page : pages)
            WriteFile(folder_.file(page), "<html></html>");
        SetHelpFolder(folder_.Wide());
        SetHelpHost(this);
    }
    ~RecordingHelpFolder() override
    {
        SetHelpHost(nullptr);
        SetHelpFolder(L"");
    }
    RecordingHelpFolder(const RecordingHelpFolder&) = delete;
    RecordingHelpFolder& operator=(const RecordingHelpFolder&) = delete;

    bool OpenHelpPage(const QUrl& page) override
    {
        opened.push_back(page);
        return true;
    }
    std::vector<QUrl> opened;

private:
    TempDir folder_;
};

// The program's help folder in the source tree.
inline QString SourceHelpFolder()
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    return QString::fromUtf8(source ? source : ".") + QStringLiteral("/resources/help");
}

// A page of that folder as text; empty when it cannot be read.
inline QString SourceHelpPage(const QString& page)
{
    QFile file(SourceHelpFolder() + QLatin1Char('/') + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The section of the page that starts at <h2 id="anchor"> and ends before
// the next heading (the whole page for an empty anchor); empty when the
// page has no such section.
inline QString SourceHelpSection(const QString& page, const QString& anchor)
{
    const QString html = SourceHelpPage(page);
    if (anchor.isEmpty())
        return html;
    const qsizetype start = html.indexOf(QStringLiteral("<h2 id=\"%1\">").arg(anchor));
    if (start < 0)
        return {};
    qsizetype end = html.indexOf(QStringLiteral("<h2"), start + 1);
    if (end < 0)
        end = html.indexOf(QStringLiteral("</body>"), start);
    return html.mid(start, end < 0 ? -1 : end - start);
}

// The texts a help text quotes (「...」), leaving out the menus and items of
// the way there (「M」メニューの「I」).
inline QStringList HelpQuotations(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("「[^」]+」メニューの「[^」]+」")));
    QStringList quoted;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("「([^」]+)」")).globalMatch(text))
        quoted << m.captured(1);
    return quoted;
}

// The texts a dialog or page shows: its buttons, labels, group titles and
// list items, without mnemonics.
inline QStringList ShownTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    for (const QGroupBox* group : widget->findChildren<QGroupBox*>())
        texts << group->title();
    for (const QComboBox* list : widget->findChildren<QComboBox*>())
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
    for (QString& text : texts)
        text = text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&')).trimmed();
    return texts;
}

// Whether one of the texts begins with the quoted text.
inline bool ShowsQuoted(const QStringList& texts, const QString& quoted)
{
    for (const QString& text : texts)
        if (text.startsWith(quoted))
            return true;
    return false;
}

} // namespace testsupport
