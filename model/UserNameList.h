// Lists of user and group names that restrict who may edit a task or have
// its recurring tasks generated, and the owner modes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 0 inherit from the parent folder, 1 no restriction ("none"), 2 restrict the
// generation of recurring tasks ("res"), 3 restrict editing.
using OwnerMode = int32_t;
inline constexpr OwnerMode kOwnerInherit = 0;
inline constexpr OwnerMode kOwnerNone = 1;
inline constexpr OwnerMode kOwnerRestrictReservation = 2;
inline constexpr OwnerMode kOwnerRestrictEdit = 3;

struct UserNameList {
    // Interned texts (InternString): equal names are the same pointer.
    std::vector<const wchar_t*> names;
    OwnerMode owner_mode = kOwnerInherit;
};

// Names from a multi-line text: split at every CR and LF, empty pieces
// dropped, duplicates dropped (the first occurrence keeps its place), pieces
// not trimmed. The mode is left.
void ParsePrivilegeLines(std::wstring_view text, UserNameList& list);
// The names joined with CR LF.
std::wstring JoinPrivilegeLines(const UserNameList& list);
// Names from one CSV line; every field (empty ones too) in order, duplicates
// kept. False, with no names, when the line holds a bad escape. The mode is
// left.
bool ParsePrivilegeCsv(std::wstring_view text, UserNameList& list);
// One CSV line of the names; empty for no names.
std::wstring FormatPrivilegeCsv(const UserNameList& list);
// True when both lists hold names and share at least one.
bool PrivilegeOverlaps(const UserNameList& a, const UserNameList& b);
// When the user list holds names and shares none with the target, its first
// name is put in front of the target's names.
void EnsurePrivilegeAccess(const UserNameList* user, UserNameList& target);
// No names, mode 0.
void ClearPrivilege(UserNameList& list);
// "res" sets mode 2, "none" mode 1 (exact, case-sensitive); other texts
// leave the mode.
void SetPrivilegeModeKeyword(UserNameList& list, std::wstring_view keyword);
// True when the lists differ in length or in any name at the same place.
bool PrivilegeListsDiffer(const UserNameList& a, const UserNameList& b);

// The task file's owner attributes. `owner` is the CSV text ("" means write
// nothing), `ownerMode` the keyword ("" means write nothing).
void FormatOwnerAttributes(const UserNameList& list, std::wstring& owner, std::wstring& ownerMode);
// Reads them back: null pointers stand for absent attributes. False when the
// owner text holds a bad escape (the list is then left empty with mode 0).
bool ReadOwnerAttributes(UserNameList& list, const std::wstring* owner, const std::wstring* ownerMode);
