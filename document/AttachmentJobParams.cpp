#include "document/AttachmentJobParams.h"

#include "foundation/base/Guid.h"
#include "foundation/settings/IniFile.h"
#include "foundation/text/TextHelpers.h"
#include "model/AttachmentInfo.h"
#include "model/OpenFileInfo.h"


namespace {

// Zeros every value the INI object holds (keys are no secrets).
void WipeValues(app::winifile& ini)
{
    for (auto& [section, keys] : ini.sections)
        for (auto& [key, value] : *keys)
            WipeText(value);
}

} // namespace

std::wstring BuildAttachmentJobParams(const OpenFileInfo& record, const AttachmentInfo& attachment,
                                      const std::wstring& storedPath)
{
    app::winifile ini;
    ini.Set(L"ftp", L"params", record.server);
    ini.Set(L"original", L"guid", GuidToWString(attachment.id));
    ini.SetHex(L"original", L"hash", attachment.hash, sizeof attachment.hash);
    std::wstring key = GuidToNewWString(GuidFromBytes(attachment.key));
    ini.Set(L"original", L"key", key);
    WipeText(key);
    ini.Set(L"original", L"path", storedPath);
    ini.Set(L"owner", L"fileid", record.GetAttachmentFolder());
    std::wstring fileKey = record.key0.ToText();
    ini.Set(L"owner", L"key0", fileKey);
    WipeText(fileKey);
    fileKey = record.key1.ToText();
    ini.Set(L"owner", L"key1", fileKey);
    WipeText(fileKey);

    // Room for the whole text up front, so that growing it leaves no freed
    // copies of the secrets behind. Escaping at most doubles a value.
    size_t room = 256;
    for (const auto& [section, keys] : ini.sections)
        for (const auto& [name, value] : *keys)
            room += section.size() + name.size() + 2 * value.size() + 8;
    std::wstring text;
    text.reserve(room);
    ini.Serialize(text);
    WipeValues(ini);
    return text;
}
