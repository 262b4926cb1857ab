#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt names the type of a folder (and of a drive or an unknown file) in its
// file dialogs through the icon provider, whose texts Qt's catalogue does
// not hold; the same words stand in its file dialog's own texts, which it
// does. This reads them there.
class IconProviderTexts : public QTranslator {
public:
    IconProviderTexts(const QTranslator& catalogue, QObject* parent) : QTranslator(parent), catalogue_(catalogue) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return catalogue_.translate("QFileDialog", sourceText, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& catalogue_;
};

} // namespace

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations()
{
    static const bool installed = []() {
        if (QCoreApplication::instance() == nullptr)
            return false;
        // Owned by the application object; lives as long as it does.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral("qtbase_ja"), QtTranslationsFolder())) {
            delete translator;
            return false;
        }
        if (!QCoreApplication::installTranslator(translator))
            return false;
        // Installed after the catalogue, so asked before it; a child of it,
        // so it goes first.
        QCoreApplication::installTranslator(new IconProviderTexts(*translator, translator));
        return true;
    }();
    return installed;
}
