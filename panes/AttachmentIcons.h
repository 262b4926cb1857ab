// The icons of the attachment list and page: the pending icon (the file's
// icon is not read yet), the missing icon (the stored file is absent), and
// a file's type icon from the icon theme, with a generic file icon when the
// machine has no theme. UI thread only.
#pragma once

#include <QIcon>

struct AttachmentThumbResult;

QIcon PendingAttachmentIcon();
QIcon MissingAttachmentIcon();
// The icon of the result's content type; null when the file was missing.
QIcon FileTypeIcon(const AttachmentThumbResult& result);
