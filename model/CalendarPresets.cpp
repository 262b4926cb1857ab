/*
 * Decodes a preset list file from code page 932 to UTF-8 for the XML parser and turns its calendar
 * elements into CCalendar objects. A file that is empty or does not parse marks the whole list
 * unreadable, while a single calendar that fails to read costs only itself.
 */
#include "model/CalendarPresets.h"

#include "foundation/io/Buffer.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "model/XmlDom.h"

#include <pugixml.hpp>

#include <string_view>

CalendarPresetList ReadCalendarPresets(const std::wstring& path, const DateValue& since)
{
    CalendarPresetList list;
    if (path.empty() || !FileExists(path))
        return list;
    vt::buffer buffer;
    pugi::xml_document doc;
    if (!LoadFileToBuffer(path, buffer) || buffer.size() == 0 ||
        !ParseXmlText(doc, XmlUtf8(WideFromCp932(buffer.c_str())), true)) {
        list.unreadable = true;
        return list;
    }
    const bool filter = IsDateSet(since);
    for (pugi::xml_node child = doc.document_element().first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "calendar")
            continue;
        const DateValue stamp =
            HasXmlAttr(child, "timestamp") ? ParseDateText(GetXmlAttr(child, "timestamp")) : DateValue::Null();
        // With the filter on, a calendar without a usable timestamp is dropped too, and so is one
        // stamped exactly at `since`; neither counts as refused.
        if (filter && !(IsDateSet(stamp) && stamp > since))
            continue;
        auto calendar = std::make_shared<CCalendar>();
        // A damaged preset is left out on its own; the ones after it still
        // count.
        if (!calendar->ReadXml(child)) {
            list.refused.push_back(GetXmlAttr(child, "name"));
            continue;
        }
        list.presets.push_back(calendar);
    }
    return list;
}
