/*
 * Passes plain text between std::wstring and Qt's clipboard; both functions return false when the
 * application has no clipboard, and reading also fails when it holds no text.
 */
#include "panes/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool CopyTextToClipboard(const std::wstring& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(QString::fromStdWString(text));
    return true;
}

bool GetClipboardText(std::wstring& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !data->hasText())
        return false;
    text = data->text().toStdWString();
    return true;
}
