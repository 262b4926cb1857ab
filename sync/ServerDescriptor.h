// The server descriptor of a task file (OpenFileInfo::server, and the
// profile's [File] "TrialServer"): an enciphered field line (FieldCipher.h)
// of twelve fields under the descriptor key of the service settings.
//
//   1 host, 2 user, 3 password, 4 port (decimal), 5 folder on the server,
//   6 "1" passive mode, 7 FTPS when neither empty nor "0",
//   8 "A" the file syncs through the sync service, 9 its connection id,
//   10 "1" the file has a mobile digest; 0 and 11 are not read.
//
// The decoded fields hold the FTP password: the object wipes them when it
// goes, and they are never traced.
#pragma once

#include "foundation/io/Buffer.h"
#include "sync/FieldCipher.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DescriptorField : size_t {
    Host = 1,
    User = 2,
    Password = 3,
    Port = 4,
    Folder = 5,
    Passive = 6,
    Ftps = 7,
    Service = 8,
    ConnectionId = 9,
    Mobile = 10,
};

class ServerDescriptor {
public:
    ServerDescriptor() : fields_(kFieldLineCount) {}
    // Deciphers the text under the key; all fields are empty when it cannot
    // be read (see DecipherFieldLine).
    ServerDescriptor(std::wstring_view text, const vt::buffer& key) : fields_(DecipherFieldLine(text, key)) {}
    ~ServerDescriptor() { WipeFields(fields_); }
    ServerDescriptor(const ServerDescriptor&) = delete;
    ServerDescriptor& operator=(const ServerDescriptor&) = delete;

    const std::wstring& Get(DescriptorField field) const { return fields_[static_cast<size_t>(field)]; }
    void Set(DescriptorField field, std::wstring_view text);
    const std::vector<std::wstring>& Fields() const { return fields_; }

    // The port field read as a decimal number; 0 when it does not start with
    // a digit, clamped to the 32-bit range.
    int32_t Port() const;
    bool IsPassive() const { return Get(DescriptorField::Passive) == L"1"; }
    bool IsFtps() const;
    // Field 8 is exactly "A".
    bool IsServiceConnection() const { return Get(DescriptorField::Service) == L"A"; }
    bool HasMobileDigest() const { return Get(DescriptorField::Mobile) == L"1"; }

    // The enciphered text of the fields; empty when the key is empty.
    std::wstring Encipher(const vt::buffer& key) const { return EncipherFieldLine(fields_, key); }

private:
    std::vector<std::wstring> fields_;
};
