// The parameter text of an attachment job: everything the attachment thread
// needs to move one attachment to or from the file's server, as one wide INI
// text (app::winifile, sorted sections and keys):
//
//   [ftp]      params  the file's server descriptor, as stored (enciphered)
//   [original] guid    the attachment id, dashed lower-case text
//              hash    the SHA-1 of the content, 40 lower-case hex digits
//              key     the attachment's 16-byte key as dashed GUID text
//              path    the stored copy's path
//   [owner]    fileid  the file's attachment folder name on the server
//              key0    the file's key0 as its 88-character text
//              key1    the file's key1
//
// The text carries the descriptor and keys: it is never traced, shown or
// written to disk, and every copy is wiped (WipeText of foundation/text) before it is freed.
#pragma once

#include <string>

struct AttachmentInfo;
struct OpenFileInfo;

// The parameter text for the attachment of a file with that record, stored
// at `storedPath`. Intermediate copies of the secrets are wiped.
std::wstring BuildAttachmentJobParams(const OpenFileInfo& record, const AttachmentInfo& attachment,
                                      const std::wstring& storedPath);
