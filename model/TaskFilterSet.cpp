/*
 * Holds the saved filters in order and carries them between memory and XML. Filters are cloned on
 * the way in, while Get hands out the stored handle itself, so a change made through it changes
 * the set. Load and Import share ReadFilters, which appends; a Load into a filled set therefore
 * adds to it unless Clear runs first. Load also sets the path that Save and Load use when called
 * without one, whereas Import leaves it alone and resolves name clashes before it inserts.
 */
#include "model/TaskFilterSet.h"

#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/XmlFile.h"

#include <iterator>
#include <sstream>
#include <string>

CTaskFilterSet::CTaskFilterSet() : default_filter_(CTaskFilter::Create()) {}

CTaskFilterSet::~CTaskFilterSet() = default;

TaskFilterPtr CTaskFilterSet::Get(int index) const
{
    if (index >= 0 && index < GetCount())
        return filters_[static_cast<size_t>(index)];
    return default_filter_;
}

void CTaskFilterSet::Insert(const CTaskFilter& filter, int index)
{
    TaskFilterPtr clone = CTaskFilter::Clone(filter);
    if (index >= 0 && index < GetCount())
        filters_.insert(filters_.begin() + index, clone);
    else
        filters_.push_back(clone);
}

void CTaskFilterSet::Replace(const CTaskFilter& filter, int index)
{
    if (index >= 0 && index < GetCount())
        filters_[static_cast<size_t>(index)] = CTaskFilter::Clone(filter);
}

void CTaskFilterSet::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        filters_.erase(filters_.begin() + index);
}

void CTaskFilterSet::Move(int from, int after)
{
    const int count = GetCount();
    // One bad index leaves the order as it was, and the loop below can then index without further
    // tests.
    if (from < 0 || from >= count || after < -1 || after >= count)
        return;
    std::vector<TaskFilterPtr> list;
    list.reserve(filters_.size());
    // Starting at -1 gives `after` = -1 a turn before filter 0. With A B C D, from 0 and after 2,
    // A is skipped, B and C are copied, A follows C, then D: B C A D. With from equal to after,
    // the filter is skipped and put back in the same turn, so the order stays.
    for (int k = -1; k < count; ++k) {
        if (k >= 0 && k != from)
            list.push_back(filters_[static_cast<size_t>(k)]);
        if (k == after)
            list.push_back(filters_[static_cast<size_t>(from)]);
    }
    filters_.swap(list);
}

bool CTaskFilterSet::Save() const { return Save(path_); }

bool CTaskFilterSet::Save(const std::wstring& path) const
{
    if (path.empty())
        return false;
    pugi::xml_document document;
    // The declaration has to be the first node of the document, so the root is appended only once
    // it exists; a null root covers the failure of either.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    pugi::xml_node root = declaration ? document.append_child("filterset") : pugi::xml_node();
    if (!root)
        return false;
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-16LE";
    declaration.append_attribute("standalone") = "yes";
    // One filter that cannot be written ends the save before the target file is touched.
    for (const TaskFilterPtr& filter : filters_)
        if (!filter->WriteElement(root))
            return false;
    // The program's own filters in the settings folder are the user's
    // alone, as the settings are; an export is an ordinary file.
    return WriteXmlIndented(path, document, path == GetFilterFilePath());
}

bool CTaskFilterSet::Load() { return Load(path_); }

bool CTaskFilterSet::Load(const std::wstring& path)
{
    // Remembered before the read, so a later Save() has its target even when the file does not
    // exist yet.
    path_ = path;
    pugi::xml_document document;
    if (path.empty() || !LoadXmlFile(path, document))
        return false;
    pugi::xml_node root = document.document_element();
    // Well-formed XML with another root counts as loaded with no filters; Import is the one that
    // tells this case apart.
    if (std::string_view(root.name()) == "filterset")
        ReadFilters(root);
    return true;
}

void CTaskFilterSet::ReadFilters(const pugi::xml_node& root)
{
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "filter")
            continue;
        TaskFilterPtr filter = CTaskFilter::Create();
        // A filter that fails to read is dropped and the ones after it are still taken.
        if (filter->ReadElement(child))
            Insert(*filter, -1);
    }
}

namespace {

// The filter as the filter file holds it: what it matches and shows, its
// name aside.
std::string Definition(const CTaskFilter& filter)
{
    // Works on a clone because the name has to be emptied before writing, and the set's own filter
    // must keep it. Comparing the written text covers whatever WriteElement stores, with no field
    // list to maintain here.
    TaskFilterPtr unnamed = CTaskFilter::Clone(filter);
    unnamed->name.clear();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("filterset");
    if (!root || !unnamed->WriteElement(root))
        return {};
    std::ostringstream text;
    document.save(text, "", pugi::format_raw);
    return text.str();
}

} // namespace

FilterImport CTaskFilterSet::Import(const std::wstring& path)
{
    pugi::xml_document document;
    switch (path.empty() ? XmlFileRead::Unreadable : ReadXmlFile(path, document)) {
    case XmlFileRead::Read: break;
    case XmlFileRead::Unreadable: return FilterImport::Unreadable;
    case XmlFileRead::Malformed: return FilterImport::Malformed;
    }
    if (std::string_view(document.document_element().name()) != "filterset")
        return FilterImport::NotFilterFile;
    // The file is read into a set of its own, so its filters can be checked one by one against
    // this set.
    CTaskFilterSet file;
    file.ReadFilters(document.document_element());
    // Searches the live list, so filters added earlier in this import count too and two of the
    // same name within one file are also kept apart.
    auto named = [this](const std::wstring& name) -> const CTaskFilter* {
        for (const TaskFilterPtr& filter : filters_)
            if (filter->name == name)
                return filter.get();
        return nullptr;
    };
    for (const TaskFilterPtr& filter : file.filters_) {
        const CTaskFilter* same = named(filter->name);
        if (same == nullptr) {
            Insert(*filter, -1);
            continue;
        }
        const std::string definition = Definition(*filter);
        bool held = false;
        // The name followed by " (" catches copies renamed by an earlier import. If "Work" is
        // taken by a different filter, the first import adds "Work (2)"; a second import finds
        // that definition under "Work (2)" and adds nothing.
        for (const TaskFilterPtr& own : filters_)
            held = held || ((own->name == filter->name || own->name.rfind(filter->name + L" (", 0) == 0) &&
                            Definition(*own) == definition);
        if (held)
            continue;
        TaskFilterPtr renamed = CTaskFilter::Clone(*filter);
        // Each try is built from the name in the file, so suffixes do not pile up: with "Work" and
        // "Work (2)" taken, the result is "Work (3)".
        for (int n = 2; named(renamed->name) != nullptr; ++n)
            renamed->name = filter->name + L" (" + std::to_wstring(n) + L")";
        Insert(*renamed, -1);
    }
    return FilterImport::Imported;
}

void CTaskFilterSet::Clear()
{
    // The default filter stays, so Get still has an answer for an empty set.
    filters_.clear();
    path_.clear();
}

// The file name is joined without a separator, so the folder text has to end in one.
std::wstring GetFilterFilePath() { return GetModelHost()->GetUserSettingFolder() + L"filter.xml"; }
