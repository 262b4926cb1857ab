/*
 * Builds, compares and converts name lists whose entries are interned pointers, so that comparing
 * two addresses stands in for comparing two texts. Names come in as text lines or as one CSV line
 * and go out the same two ways. The owner mode travels beside them: FormatOwnerAttributes and
 * ReadOwnerAttributes turn names and mode into two attribute texts and back, and the presence of
 * the owner text itself carries part of the mode.
 */
#include "model/UserNameList.h"

#include "foundation/text/TextHelpers.h"

#include <algorithm>

namespace {

const wchar_t* Intern(const std::wstring& text) { return InternString(text.c_str()); }

bool Holds(const UserNameList& list, const wchar_t* name)
{
    // Compares addresses, not characters, so both sides must come from InternString.
    return std::find(list.names.begin(), list.names.end(), name) != list.names.end();
}

} // namespace

void ParsePrivilegeLines(std::wstring_view text, UserNameList& list)
{
    list.names.clear();
    size_t start = 0;
    while (start <= text.size()) {
        // CR LF yields an empty piece that is dropped: for "a\r\nb" stop is 1, then 2, then 4, and
        // start 5 ends the loop.
        size_t stop = text.find_first_of(L"\r\n", start);
        if (stop == std::wstring_view::npos)
            stop = text.size();
        if (stop > start) {
            const wchar_t* name = Intern(std::wstring(text.substr(start, stop - start)));
            if (!Holds(list, name))
                list.names.push_back(name);
        }
        start = stop + 1;
    }
}

std::wstring JoinPrivilegeLines(const UserNameList& list)
{
    std::wstring text;
    for (const wchar_t* name : list.names) {
        if (!text.empty())
            text += L"\r\n";
        text += name;
    }
    return text;
}

bool ParsePrivilegeCsv(std::wstring_view text, UserNameList& list)
{
    list.names.clear();
    // Returns before the split, so empty text means no names rather than one empty name.
    if (text.empty())
        return true;
    std::vector<std::wstring> fields;
    if (SplitCsvLine(text, fields) < 0)
        return false;
    for (const std::wstring& field : fields)
        list.names.push_back(Intern(field));
    return true;
}

std::wstring FormatPrivilegeCsv(const UserNameList& list)
{
    std::wstring text;
    if (list.names.empty())
        return text;
    std::vector<std::wstring> fields(list.names.begin(), list.names.end());
    JoinCsvLine(fields, text);
    return text;
}

bool PrivilegeOverlaps(const UserNameList& a, const UserNameList& b)
{
    if (a.names.empty() || b.names.empty())
        return false;
    for (const wchar_t* name : a.names)
        if (Holds(b, name))
            return true;
    return false;
}

void EnsurePrivilegeAccess(const UserNameList* user, UserNameList& target)
{
    if (!user || user->names.empty() || PrivilegeOverlaps(*user, target))
        return;
    // An empty target shares nothing with the user, so it receives the name too.
    target.names.insert(target.names.begin(), InternString(user->names.front()));
}

void ClearPrivilege(UserNameList& list)
{
    list.names.clear();
    list.owner_mode = kOwnerInherit;
}

void SetPrivilegeModeKeyword(UserNameList& list, std::wstring_view keyword)
{
    if (keyword == L"res")
        list.owner_mode = kOwnerRestrictReservation;
    else if (keyword == L"none")
        list.owner_mode = kOwnerNone;
}

bool PrivilegeListsDiffer(const UserNameList& a, const UserNameList& b) { return a.names != b.names; }

void FormatOwnerAttributes(const UserNameList& list, std::wstring& owner, std::wstring& ownerMode)
{
    owner = FormatPrivilegeCsv(list);
    // Inherit and restrict-edit have no keyword; on reading, the presence of owner text tells them
    // apart.
    if (list.owner_mode == kOwnerNone)
        ownerMode = L"none";
    else if (list.owner_mode == kOwnerRestrictReservation)
        ownerMode = L"res";
    else
        ownerMode.clear();
}

bool ReadOwnerAttributes(UserNameList& list, const std::wstring* owner, const std::wstring* ownerMode)
{
    ClearPrivilege(list);
    if (owner) {
        if (!ParsePrivilegeCsv(*owner, list)) {
            ClearPrivilege(list);
            return false;
        }
        // Set before the keyword is read, so that "res" or "none" can override it. Owner text that
        // is present but empty means no restriction.
        list.owner_mode = list.names.empty() ? kOwnerNone : kOwnerRestrictEdit;
    }
    if (ownerMode)
        SetPrivilegeModeKeyword(list, *ownerMode);
    return true;
}
