// The folder a file chooser opens in.
#pragma once

#include <QString>

#include <string>

// The folder of `filePath` when that folder exists; otherwise the user's
// documents folder (the home folder when the system names none). Never the
// process's working folder, which is wherever the program was started from.
QString FileDialogFolder(const std::wstring& filePath);

// The same for the document's current task file.
QString FileDialogFolder();

// `name` inside the chooser's folder of the current task file; `name` itself
// when it already names a folder.
QString FileDialogPath(const std::wstring& name);
