// What an attachment job reads from its parameter text (see
// document/AttachmentJobParams.h for the form) and the names it makes of it.
// The object holds keys and the server descriptor: it wipes them when it
// goes, and nothing of it is ever traced.
#pragma once

#include "sync/AttachmentCipher.h"

#include <string>

struct AttachmentJobInput {
    std::wstring guid;       // [original] guid
    std::wstring path;       // [original] path: the stored copy on this computer
    std::wstring file_id;    // [owner] fileid
    std::wstring descriptor; // [ftp] params
    AttachmentKeys keys;     // [original] key and hash, [owner] key0 and key1

    AttachmentJobInput() = default;
    AttachmentJobInput(const AttachmentJobInput&) = delete;
    AttachmentJobInput& operator=(const AttachmentJobInput&) = delete;
    ~AttachmentJobInput();

    // Reads the text. Missing entries read as empty; a key0 or key1 that is
    // not exactly 88 characters stays all zero; a missing hash stays 20 zero
    // bytes. The parsed copy of the text is wiped.
    void Parse(const std::wstring& parameters);

    // fileid + "-" + guid.
    std::wstring BaseName() const { return file_id + L"-" + guid; }
    // The name on the server: BaseName() + ".bin".
    std::wstring RemoteName() const { return BaseName() + L".bin"; }

    // True when the stored copy's path has the form the document gives it
    // (an absolute folder, the attachment id's folder, and a name that is
    // one plain path component), so that a download never writes outside
    // the attachment's folder. The base name must also be one plain
    // component, since it names files in the temporary folder.
    bool HasSafeNames() const;
};
