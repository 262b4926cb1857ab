// The CSV import: one task per row of a CSV file, placed in the selected
// folder and the folders named in the file's "フォルダ" column.
#pragma once

#include <string>

class CTask;
class CVornDoc;

// Reads the CSV file (code page 932, or UTF-8 behind a byte-order mark) and
// creates one task per data row below the first selected task (while
// nothing is selected, the file the title names: CVornDoc::FileCommandTask), finding the
// columns by the headings of the first row. The whole import is one step of
// the undo history; a pending change is discarded first.
//
// False, with nothing imported, when the file cannot be read, is too large,
// holds bytes that are not text of its encoding, leaves a quoted text open,
// is empty, has no "名称" heading, or when there is no such task or it is
// read-only; each of them shows its reason in one message
// box, so the caller shows nothing more. True otherwise, also when no row
// gave a task. Rows the limits leave out (rows
// past the table's limit, fields past a row's limit, rows whose folder an
// owner restriction keeps from the user, rows whose folder or task cannot
// be made otherwise) are reported in one message box after the import, each
// with its cause.
// When the main window exists the views are told to rebuild.
bool ImportCsv(const std::wstring& path, CVornDoc& doc);

// The folder a backslash-separated path names below the import target (the
// target itself when it is a folder or a file node, else its folder); empty
// parts are skipped. Missing folders are created as open folders when the
// document allows a new folder there; the receiving folder is noted as a
// change first (the caller commits). Null when some part can be neither
// found as a folder nor created.
CTask* EnsureFolderPath(const std::wstring& path, CTask* target, CVornDoc& doc);
