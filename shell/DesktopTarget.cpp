/*
 * Sorts a text into something the desktop may open or a refusal. A leading slash and a "file" URL
 * both lead to the same check of the disk, while web and mail addresses are judged by their parsed
 * parts alone. The result starts as refused and an early return hands it back so; a kind is set
 * once its tests have passed.
 */
#include "shell/DesktopTarget.h"

#include <QFileInfo>
#include <QUrl>

namespace {

DesktopTarget Local(const QString& path)
{
    DesktopTarget result;
    if (!path.startsWith(QLatin1Char('/')))
        return result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    if (info.isDir()) {
        result.kind = DesktopTargetKind::LocalFolder;
    } else {
        // The link's own target decides (a link to a program is a program).
        const QFileInfo real(info.canonicalFilePath());
        const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser;
        // One execute bit is enough to refuse: mode 0644 passes, 0654 does not. Devices, sockets
        // and pipes fail isFile.
        if (!real.isFile() || (real.permissions() & exec) != 0 ||
            real.fileName().endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
            return result;
        result.kind = DesktopTargetKind::LocalFile;
    }
    result.target = info.absoluteFilePath().toStdWString();
    return result;
}

} // namespace

DesktopTarget ClassifyDesktopTarget(const std::wstring& text)
{
    const QString trimmed = QString::fromStdWString(text).trimmed();
    if (trimmed.isEmpty())
        return {};
    // Tested before any URL parsing, so a "#" or "%" in a file name stays part of the name.
    if (trimmed.startsWith(QLatin1Char('/')))
        return Local(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("file"))
        return url.isLocalFile() ? Local(url.toLocalFile()) : DesktopTarget{};
    DesktopTarget result;
    if (((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty()) ||
        (scheme == QStringLiteral("mailto") && !url.path().isEmpty())) {
        result.kind = DesktopTargetKind::Address;
        result.target = url.toString(QUrl::FullyEncoded).toStdWString();
    }
    return result;
}
