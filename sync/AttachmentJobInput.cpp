/*
 * Turns a job's parameter text into names, keys and a server descriptor, and judges whether the
 * names may be used as paths. Parse() only reads and reports no error, so HasSafeNames() has to be
 * asked before a path or base name reaches the file system.
 */
#include "sync/AttachmentJobInput.h"

#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/IniFile.h"
#include "foundation/text/TextHelpers.h"

AttachmentJobInput::~AttachmentJobInput()
{
    WipeText(guid);
    WipeText(path);
    WipeText(file_id);
    WipeText(descriptor);
}

void AttachmentJobInput::Parse(const std::wstring& parameters)
{
    app::winifile ini;
    ini.Parse(parameters);
    guid = ini.GetString(L"original", L"guid");
    path = ini.GetString(L"original", L"path");
    keys.key_text = ini.GetString(L"original", L"key");
    size_t count = sizeof keys.digest;
    // Zeroed first, so that a second Parse() without a hash does not keep the earlier digest.
    std::fill(std::begin(keys.digest), std::end(keys.digest), uint8_t{0});
    ini.GetHex(L"original", L"hash", keys.digest, &count);
    file_id = ini.GetString(L"owner", L"fileid");
    std::wstring text = ini.GetString(L"owner", L"key0");
    keys.key0.Clear();
    keys.key0.FromText(text);
    WipeText(text);
    text = ini.GetString(L"owner", L"key1");
    keys.key1.Clear();
    keys.key1.FromText(text);
    WipeText(text);
    descriptor = ini.GetString(L"ftp", L"params");
    // The members hold their own copies by now; the parser's values still contain the key texts
    // and the descriptor.
    for (auto& [section, values] : ini.sections)
        for (auto& [key, value] : *values)
            WipeText(value);
}

bool AttachmentJobInput::HasSafeNames() const
{
    if (!IsSafeAttachmentName(BaseName()) || path.empty() || path[0] != L'/')
        return false;
    const size_t slash = path.rfind(L'/');
    const std::wstring name = path.substr(slash + 1);
    const std::wstring idFolder = path.substr(0, slash);
    const size_t idSlash = idFolder.rfind(L'/');
    // "/x.pdf" leaves no id folder (npos) and "/id/x.pdf" no attachment folder above it (0); both
    // are refused.
    if (idSlash == std::wstring::npos || idSlash == 0)
        return false;
    // For "/a/b/id/x.pdf" the name is "x.pdf", the id folder "/a/b/id" and this "/a/b/", with its
    // slash kept so that the searches below also find a last component of "..".
    const std::wstring attachmentFolder = idFolder.substr(0, idSlash + 1);
    // The id folder is the attachment's id itself, so the file lies exactly
    // two levels below the attachment folder.
    const GUID id = GuidFromText(guid);
    return IsSafeAttachmentName(name) && !IsNullGuid(id) && idFolder.substr(idSlash + 1) == GuidToWString(id) &&
           IsPathInsideFolder(path, attachmentFolder) && attachmentFolder.find(L"/../") == std::wstring::npos &&
           attachmentFolder.find(L"/./") == std::wstring::npos;
}
