// What the FTP server settings dialog edits, without widgets: the values its
// edits and check boxes show for a server descriptor (ServerDescriptor.h),
// and the descriptor its OK builds from the edited values.
//
// The stored password never reaches an edit: the password edit shows one "*"
// per character, and OK keeps the stored password while the edit still
// holds exactly that mask. Values and descriptors are never traced; the
// object wipes the texts it holds when it goes.
#pragma once

#include "foundation/io/Buffer.h"

#include <string>

// The five edits and two check boxes of the dialog.
struct ServerSettingValues {
    ServerSettingValues() = default;
    ~ServerSettingValues();
    ServerSettingValues(const ServerSettingValues& other) = default;
    ServerSettingValues& operator=(const ServerSettingValues& other) = default;

    std::wstring host;
    std::wstring user;
    std::wstring password; // the edit's text: the mask at opening
    std::wstring folder;
    std::wstring port;
    bool passive = false;
    bool ftps = false;
};

// Why OK refused the edited values.
enum class ServerSettingRefusal {
    None,
    TooLong,  // an edit holds more than kServerSettingMaxLength UTF-16 units
    NotCp932, // an edit holds a character that code page 932 cannot store
    NoKey,    // the descriptor key is missing from the service settings
};

// The edits, in the order the dialog checks them.
enum class ServerSettingEdit { Host, User, Password, Folder, Port };

inline constexpr size_t kServerSettingMaxLength = 80;

struct ServerSettingOutcome {
    ServerSettingRefusal refusal = ServerSettingRefusal::None;
    ServerSettingEdit edit = ServerSettingEdit::Host; // the refused edit
    std::wstring descriptor;                          // the new descriptor when not refused
};

class ServerSettingState {
public:
    ServerSettingState() = default;
    ~ServerSettingState();
    ServerSettingState(const ServerSettingState&) = delete;
    ServerSettingState& operator=(const ServerSettingState&) = delete;

    // The values for a descriptor under the key: an empty descriptor gives
    // port "21" and passive mode on, everything else empty and off; any other
    // descriptor gives its fields as they decipher (all empty when it cannot
    // be read).
    void Open(const std::wstring& descriptor, const vt::buffer& key);
    const ServerSettingValues& Values() const { return values_; }
    const std::wstring& PasswordMask() const { return mask_; }

    // The descriptor of the edited values under the key: fields 1 to 7 from
    // the values (the stored password while the password edit holds the
    // mask; port "21" when empty), fields 0 and 8 to 11 empty. Refused, with
    // the first offending edit, when a text is longer than 80 units, cannot
    // be stored in code page 932 (it would come back changed), or when there
    // is no key (the settings would be lost).
    ServerSettingOutcome Apply(const ServerSettingValues& edited, const vt::buffer& key) const;

    // The message the dialog shows for a refusal.
    static std::wstring RefusalText(ServerSettingRefusal refusal, ServerSettingEdit edit);

private:
    ServerSettingValues values_;
    std::wstring stored_password_;
    std::wstring mask_;
};
