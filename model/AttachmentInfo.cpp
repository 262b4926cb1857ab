/*
 * Creates, compares and stores attachment records as "att" elements. The overloads without a bias
 * fetch the zone's standard bias and pass it on. The writer leaves out null ids, unset times and
 * an all-zero hash; the reader fills missing ids and times with fresh values, so such a record
 * does not come back identical.
 */
#include "model/AttachmentInfo.h"

#include "foundation/text/Numbers.h"
#include "model/XmlDom.h"

#include <cstring>

void AttachmentInfo::InitNew()
{
    // Must come first, since it resets every field including those set below.
    Clear();
    id = NewRandomGuid();
    origin = id;
    ct = DateValue::Now();
    // The key is a second random GUID, independent of `id`, whose bytes fill the 16-byte array.
    GUID k = NewRandomGuid();
    std::memcpy(key, GuidBytes(k), sizeof key);
}

bool operator==(const AttachmentInfo& a, const AttachmentInfo& b)
{
    return a.id == b.id && a.origin == b.origin && a.name == b.name && a.ct == b.ct && a.fc == b.fc &&
           a.fm == b.fm && a.size == b.size && std::memcmp(a.hash, b.hash, sizeof a.hash) == 0 &&
           std::memcmp(a.key, b.key, sizeof a.key) == 0;
}

void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& att)
{
    WriteAttachmentElement(task, att, StandardBiasMinutes());
}

void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& att, int standardBiasMinutes)
{
    pugi::xml_node e = task.append_child("att");
    if (!IsNullGuid(att.id))
        SetXmlAttr(e, "id", GuidToWString(att.id));
    if (!IsNullGuid(att.origin))
        SetXmlAttr(e, "origin", GuidToWString(att.origin));
    SetXmlAttr(e, "name", att.name);
    if (IsDateSet(att.ct))
        SetXmlAttr(e, "ct", FormatUtcTimestamp(att.ct, standardBiasMinutes));
    if (IsDateSet(att.fc))
        SetXmlAttr(e, "fc", FormatUtcTimestamp(att.fc, standardBiasMinutes));
    if (IsDateSet(att.fm))
        SetXmlAttr(e, "fm", FormatUtcTimestamp(att.fm, standardBiasMinutes));
    SetXmlAttr(e, "size", FormatInt(att.size));
    static const uint8_t kZero[20] = {};
    if (std::memcmp(att.hash, kZero, sizeof att.hash) != 0)
        SetXmlAttr(e, "hash", DigestToBase64(att.hash));
    SetXmlAttr(e, "key", GuidToBase64(GuidFromBytes(att.key)));
}

bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& att)
{
    return ReadAttachmentElement(node, att, StandardBiasMinutes());
}

bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& att, int standardBiasMinutes)
{
    // Any other element is skipped with true and leaves `att` untouched, so the result alone does
    // not tell whether a record was read.
    if (std::string_view(node.name()) != "att")
        return true;
    att.id = GuidFromText(GetXmlAttr(node, "id"));
    if (IsNullGuid(att.id))
        att.id = NewRandomGuid();
    att.origin = GuidFromText(GetXmlAttr(node, "origin"));
    // Relies on `id` being settled above, including a newly generated one.
    if (IsNullGuid(att.origin))
        att.origin = att.id;
    att.name = GetXmlAttr(node, "name");
    DateValue* times[] = {&att.ct, &att.fc, &att.fm};
    const char* names[] = {"ct", "fc", "fm"};
    // Times count in days, hence the division by 1440: a bias of -540 minutes adds 0.375 days, or
    // nine hours.
    for (int i = 0; i < 3; ++i)
        *times[i] = HasXmlAttr(node, names[i])
                        ? ParseDateTimeText(GetXmlAttr(node, names[i])) - standardBiasMinutes / 1440.0
                        : DateValue::Now();
    // Without a "hash" or "key" attribute the array keeps what `att` held before, so a reused
    // record should be cleared first.
    if (HasXmlAttr(node, "hash"))
        DigestFromBase64(GetXmlAttr(node, "hash"), att.hash);
    if (HasXmlAttr(node, "key"))
        DecodeBase64Into(GetXmlAttr(node, "key"), att.key, sizeof att.key);
    // Read last, so on false the other fields have already been overwritten.
    return ReadXmlUInt32(node, "size", att.size);
}
