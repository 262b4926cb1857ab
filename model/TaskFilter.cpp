#include "model/TaskFilter.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/XmlDom.h"
#include "foundation/io/SafeWrite.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

// ---- the filter ----------------------------------------------------------------

CTaskFilter::CTaskFilter() : root_(CTaskFilterCondition::CreateByType(kConditionBase)) {}

TaskFilterPtr CTaskFilter::Create() { return std::make_shared<CTaskFilter>(); }

TaskFilterPtr CTaskFilter::Clone(const CTaskFilter& source)
{
    TaskFilterPtr filter = Create();
    filter->name = source.name;
    filter->remove_empty = source.remove_empty;
    filter->Assign(source);
    return filter;
}

void CTaskFilter::Assign(const CTaskFilter& other)
{
    if (&other == this)
        return;
    name = other.name;
    root_ = other.root_ ? other.root_->Clone() : CTaskFilterCondition::CreateByType(kConditionBase);
}

bool CTaskFilter::Match(const TaskMatchContext& context) const
{
    return PreMatch(context) && root_ && root_->MatchTree(context);
}

TaskFilterConditionPtr CTaskFilter::AddCondition(const CTaskFilterCondition* selected,
                                                 const CTaskFilterCondition* condition, bool asChild)
{
    if (!condition)
        return nullptr;
    TaskFilterConditionPtr parent;
    if (asChild) {
        if (!selected)
            return nullptr;
        // The selection must be a node of this tree.
        if (selected == root_.get()) {
            parent = root_;
        } else {
            TaskFilterConditionPtr holder;
            if (!root_->FindParent(selected, &holder))
                return nullptr;
            for (const TaskFilterConditionPtr& child : holder->children)
                if (child.get() == selected)
                    parent = child;
        }
    } else if (!selected) {
        parent = root_;
    } else if (!root_->FindParent(selected, &parent)) {
        return nullptr;
    }
    if (!parent)
        return nullptr;
    return parent->InsertChild(condition, nullptr);
}

bool CTaskFilter::WriteElement(pugi::xml_node parent) const
{
    pugi::xml_node element = parent.append_child("filter");
    if (!element)
        return false;
    SetXmlAttr(element, "name", name);
    if (remove_empty)
        SetXmlAttr(element, "remove_empty", L"1");
    if (!WriteExtra(element))
        return false;
    for (const TaskFilterConditionPtr& condition : root_->children)
        if (condition)
            condition->WriteElement(element);
    return true;
}

bool CTaskFilter::ReadElement(pugi::xml_node node)
{
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "filter")
        return false;
    if (HasXmlAttr(node, "name"))
        name = GetXmlAttr(node, "name");
    int32_t flag = 0;
    remove_empty = ReadXmlInt32(node, "remove_empty", flag) && flag != 0;
    CTaskFilterCondition::ReadChildren(node, root_->children);
    return true;
}

// ---- the set -------------------------------------------------------------------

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
    if (from < 0 || from >= count || after < -1 || after >= count)
        return;
    std::vector<TaskFilterPtr> list;
    list.reserve(filters_.size());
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
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    pugi::xml_node root = declaration ? document.append_child("filterset") : pugi::xml_node();
    if (!root)
        return false;
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-16LE";
    declaration.append_attribute("standalone") = "yes";
    for (const TaskFilterPtr& filter : filters_)
        if (!filter->WriteElement(root))
            return false;
    return WriteXmlIndented(path, document);
}

bool CTaskFilterSet::Load() { return Load(path_); }

bool CTaskFilterSet::Load(const std::wstring& path)
{
    path_ = path;
    pugi::xml_document document;
    if (path.empty() || !LoadXmlFile(path, document))
        return false;
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "filterset")
        return true;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "filter")
            continue;
        TaskFilterPtr filter = CTaskFilter::Create();
        if (filter->ReadElement(child))
            Insert(*filter, -1);
    }
    return true;
}

void CTaskFilterSet::Clear()
{
    filters_.clear();
    path_.clear();
}

std::wstring GetFilterFilePath() { return GetModelHost()->GetUserSettingFolder() + L"filter.xml"; }

// ---- the file --------------------------------------------------------------------

namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";

// Markup characters, and the characters that attribute normalisation would
// turn into spaces, as references.
void AppendEscaped(std::wstring& out, std::wstring_view text, bool attribute)
{
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            if (attribute)
                out += L"&quot;";
            else
                out += c;
            break;
        default:
            if (c < 0x20 && (attribute || (c != L'\n' && c != L'\t')))
                out += WFormat(L"&#%d;", static_cast<int>(c));
            else
                out += c;
            break;
        }
    }
}

void AppendElement(std::wstring& out, pugi::xml_node element, int depth)
{
    out.append(static_cast<size_t>(depth), L'\t');
    out += L'<';
    out += XmlWide(element.name());
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        out += L' ';
        out += XmlWide(attr.name());
        out += L"=\"";
        AppendEscaped(out, XmlWide(attr.value()), true);
        out += L'"';
    }
    bool hasElements = false;
    std::wstring text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            hasElements = true;
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += XmlWide(child.value());
    }
    if (!hasElements && text.empty()) {
        out += L"/>";
        out += kLineEnd;
        return;
    }
    out += L'>';
    if (!hasElements) {
        AppendEscaped(out, text, false);
    } else {
        out += kLineEnd;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                AppendElement(out, child, depth + 1);
        out.append(static_cast<size_t>(depth), L'\t');
    }
    out += L"</";
    out += XmlWide(element.name());
    out += L'>';
    out += kLineEnd;
}

} // namespace

std::string FormatXmlIndented(const pugi::xml_document& document)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16LE\" standalone=\"yes\"?>";
    text += kLineEnd;
    if (pugi::xml_node root = document.document_element())
        AppendElement(text, root, 0);
    std::string bytes = "\xFF\xFE";
    AppendUtf16LE(bytes, text);
    return bytes;
}

bool WriteXmlIndented(const std::wstring& path, const pugi::xml_document& document)
{
    return platform::WriteFileReplacing(NativePath(path), FormatXmlIndented(document));
}

bool LoadXmlFile(const std::wstring& path, pugi::xml_document& document)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::string utf8;
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        utf8 = Utf8FromWide(WideFromUtf16LE(bytes.data() + 2, bytes.size() - 2));
    } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        std::string swapped(bytes.begin() + 2, bytes.end());
        for (size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        utf8 = Utf8FromWide(WideFromUtf16LE(swapped.data(), swapped.size()));
    } else if (bytes.size() >= 2 && at(0) == '<' && at(1) == 0) {
        utf8 = Utf8FromWide(WideFromUtf16LE(bytes.data(), bytes.size()));
    } else if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        utf8 = bytes.substr(3);
    } else {
        utf8 = std::move(bytes);
    }
    return ParseXmlText(document, utf8, true);
}
