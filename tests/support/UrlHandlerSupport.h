// A recording stand-in for the desktop's opener: installed as Qt's URL
// handler for the given schemes, it keeps every address that
// QDesktopServices::openUrl hands it instead of starting a program. The test
// targets that use it build with AUTOMOC and list this header.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

class RecordingUrlHandler : public QObject {
    Q_OBJECT
public:
    explicit RecordingUrlHandler(const QStringList& schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                               QStringLiteral("mailto"), QStringLiteral("file"),
                                                               QStringLiteral("ftp"), QStringLiteral("javascript")})
        : schemes_(schemes)
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~RecordingUrlHandler() override
    {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.push_back(url); }

private:
    QStringList schemes_;
};

} // namespace testsupport
