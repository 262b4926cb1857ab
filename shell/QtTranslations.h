// Qt's own texts (the buttons and labels of its file, print, colour and
// message dialogs) in the program's language, Japanese: Qt's translation
// catalogue "qtbase_ja" from Qt's translations folder.
#pragma once

#include <QString>

// Loads and installs the catalogue once per process, with the words of its
// file dialog's texts for the type names of its file icon provider, which
// the catalogue lacks ("Folder" reads "フォルダ"); later calls answer the
// first call's result. False when the catalogue is not installed: Qt's texts
// then stay English, and nothing else changes.
bool InstallQtTranslations();

// The folder the catalogue is read from.
QString QtTranslationsFolder();
