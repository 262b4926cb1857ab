/*
 * Turns the chosen tasks of an open file into the enciphered bytes of its mobile digest. Build
 * checks that the file belongs to the sync service and keeps the connection id, then BuildFromTree
 * collects the records, writes them as text, enciphers them with the key of the file record and
 * lays out the image. The image and the connection id stay in the object, where the transfer
 * methods expect them, so building comes before an upload.
 */
#include "sync/DigestFile.h"

#include "foundation/base/LogFile.h"
#include "foundation/crypto/Cipher.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "sync/AttachmentServer.h"
#include "sync/DigestEntries.h"
#include "sync/DigestPropertyList.h"
#include "sync/MobileDigestFormat.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"

#include <boost/make_shared.hpp>

#include <cstring>

// The constructor and destructor are in DigestFileTransfer.cpp, with the
// transfer they may give up.

void CDigestFile::CollectDigests(std::vector<boost::shared_ptr<CDigest>>& records, CTask* fileNode,
                                 const DateValue& groupToday)
{
    std::vector<DigestEntry> entries;
    CollectDigestEntries(fileNode, groupToday, entries);
    for (const DigestEntry& entry : entries) {
        auto digest = boost::make_shared<CDigest>();
        digest->SetTask(entry.task);
        digest->state = entry.state;
        digest->group = entry.group;
        records.push_back(digest);
        // The count includes records the caller already had. Since the entries arrive sorted, what
        // is cut off is the least urgent end of the list.
        if (records.size() > kRecordLimit - 1)
            break;
    }
}

std::wstring CDigestFile::MakeDigestText() const
{
    DigestPropertyList header;
    // DropEmpty is not called here, unlike in CDigest::ToJson, so both keys stay even when empty.
    header.Put("fid", record.GetAttachmentFolder());
    header.Put("fname", record.name);
    std::wstring text = header.ToJson();
    for (const auto& digest : records) {
        text.push_back(L'\n');
        text += digest->ToJson();
    }
    return text;
}

std::string CDigestFile::MakePlainBytes(const std::wstring& text)
{
    std::string bytes = Utf8FromWide(text);
    bytes.push_back('\0');
    return bytes;
}

std::wstring CDigestFile::MakeRemotePath(const std::wstring& folder, const std::wstring& baseName)
{
    // The server copy's folder rule, so that both files always lie side by
    // side.
    return AttachmentRemotePath(folder, baseName + L"-mobile.dat");
}

bool CDigestFile::BuildFromTree(const OpenFileInfo& fileRecord, CTask* fileNode, const DateValue& groupToday)
{
    record = fileRecord;
    records.clear();
    image.clear();
    if (fileNode)
        CollectDigests(records, fileNode, groupToday);
    std::string plain = MakePlainBytes(MakeDigestText());
    std::string key = Utf8FromWide(record.GetKeyText());
    const std::string sealed = EncryptTextAes(plain, key);
    // Both buffers are wiped once the cipher has read them. A plain memset could be optimised
    // away, as nothing reads them afterwards.
    explicit_bzero(plain.data(), plain.size());
    explicit_bzero(key.data(), key.size());
    return WriteMobileDigestFormat(sealed, image);
}

bool CDigestFile::Build(const OpenFileInfo& fileRecord, CTask* fileNode, const DateValue& groupToday)
{
    ScopeTrace trace(app::GetAppLog(), "CDigestFile::Build");
    // Reset before the checks, so that a false return does not leave the image or connection id of
    // an earlier build; BeginUpload takes an empty image as nothing to send.
    record = fileRecord;
    records.clear();
    image.clear();
    service_id.clear();
    // The descriptor alone decides: a file without one has no server, and
    // the profile's trial server is not consulted.
    const std::shared_ptr<const ServiceSettings> settings = GetServiceSettings();
    if (!settings)
        return false;
    const ServerDescriptor descriptor(record.server, settings->descriptor_key);
    if (!descriptor.IsServiceConnection())
        return false;
    service_id = descriptor.Get(DescriptorField::ConnectionId);
    return BuildFromTree(fileRecord, fileNode, groupToday);
}
