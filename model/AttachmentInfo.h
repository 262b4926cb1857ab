// A file attached to a task (its data lives elsewhere, under the key) and its
// "att" element of the task file.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"


#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
} // namespace pugi

struct AttachmentInfo {
    GUID id = GUID_NULL;
    GUID origin = GUID_NULL;
    std::wstring name;
    DateValue ct = DateValue::Null();
    DateValue fc = DateValue::Null();
    DateValue fm = DateValue::Null();
    uint32_t size = 0;
    uint8_t hash[20] = {};
    uint8_t key[16] = {};

    void Clear() { *this = AttachmentInfo(); }
    // Defaults, a new id (also the origin), ct now and a fresh random key.
    void InitNew();
};

bool operator==(const AttachmentInfo& a, const AttachmentInfo& b);

// Appends an "att" element for the attachment to the task element.
void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& attachment);
// The same with the zone's standard bias (minutes) given, for writers of
// many records that take it once.
void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& attachment, int standardBiasMinutes);
// Reads an "att" element; false when `size` is not a number.
bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& attachment);
// The same with the zone's standard bias (minutes) given, for readers of
// many records that take it once.
bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& attachment, int standardBiasMinutes);
