// The enciphered field lines of the server descriptor of a task file and of
// the sync service's configuration: one comma-separated line of twelve
// fields (the CSV rules of SplitCsvLine) in code page 932, ended by two zero
// bytes and zero-padded to a multiple of 8, enciphered with Blowfish under a
// 32-byte key (EncryptBuffer) and written as standard Base64.
//
// The lines carry passwords and credentials: every intermediate copy is wiped
// here, and callers wipe the fields they were given (WipeFields) once used.
#pragma once

#include "foundation/io/Buffer.h"
#include "foundation/text/TextHelpers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kFieldLineCount = 12;

// Exactly kFieldLineCount fields (missing ones empty, surplus ones dropped).
// All fields are empty when the text is shorter than 8 characters, when the
// key is empty, when the Base64 bytes are not a whole number of 8-byte
// cipher blocks, or when the line has a bad escape.
std::vector<std::wstring> DecipherFieldLine(std::wstring_view text, const vt::buffer& key);
// The inverse: the Base64 text of the enciphered line (trailing empty fields
// are not written; they read back empty). Empty when the key is empty.
std::wstring EncipherFieldLine(const std::vector<std::wstring>& fields, const vt::buffer& key);

// WipeText (TextHelpers.h) of each field; the narrow form of WipeText.
void WipeFields(std::vector<std::wstring>& fields);
void WipeText(std::string& text);
