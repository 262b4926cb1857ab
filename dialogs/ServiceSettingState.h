// What the sync service settings dialog edits, without widgets: whether a
// task file syncs, through the sync service (with its access code) or the
// user's own FTP server, and whether it also keeps a digest for the
// smartphone app; the enabled state of each control; and the fields 8 to 10
// of the file's server descriptor (ServerDescriptor.h) that the dialog owns.
//
// The access code never reaches the edit in full: codes longer than six
// characters show their first six followed by one "*" per further
// character, and the stored code stays while the edit holds that mask.
// Descriptors and codes are never traced; the texts are wiped when the
// object goes.
#pragma once

#include "foundation/io/Buffer.h"

#include <string>

struct OpenFileInfo;

// Which controls are enabled.
struct ServiceSettingEnables {
    bool code_group = false; // "アクセスコード " group, the edit and "新規..."
    bool mobile = false;     // the smartphone check box
    bool connect = false;    // "接続..."
    bool ftp_group = false;  // "FTP " group and "設定..."
    bool own_server = false; // "既存のサーバーを使用"
};

enum class ServiceSettingOk {
    Closed,   // the dialog closes (the record written when it changed)
    Invalid,  // sync on without a host or an access code
    NotCp932, // the access code holds a character code page 932 cannot store
    NoKey,    // the descriptor key is missing from the service settings
};

// Codes of this many UTF-16 units or more allow the smartphone options.
inline constexpr size_t kAccessCodeCompleteLength = 32;

class ServiceSettingState {
public:
    ServiceSettingState() = default;
    ~ServiceSettingState();
    ServiceSettingState(const ServiceSettingState&) = delete;
    ServiceSettingState& operator=(const ServiceSettingState&) = delete;

    // Fills the state from the file's sync flag and descriptor under the key.
    // Field 8 empty (a descriptor only the FTP dialog wrote): own server when
    // it has a host; otherwise own server when field 8 is "F".
    void Open(bool syncOn, const std::wstring& descriptor, const vt::buffer& key);

    bool sync = false;
    bool own_server = false;
    bool mobile = false;
    // The access-code edit's text.
    std::wstring code_edit;

    bool CodeComplete() const { return code_complete_; }
    const std::wstring& CodeMask() const { return mask_; }
    const std::wstring& WorkingDescriptor() const { return descriptor_; }
    const std::wstring& OpeningDescriptor() const { return opening_; }

    ServiceSettingEnables Enables() const;
    // After the edit changed: the code-complete value from its length; true
    // when it changed.
    bool CodeEdited(const std::wstring& text);

    // The access code the descriptor gets: the stored code while the edit
    // holds the mask, else the edit's text.
    const std::wstring& CodeToStore() const { return code_edit == mask_ ? stored_code_ : code_edit; }
    // Writes fields 8 to 10 into the working descriptor (the others keep
    // their values); false, nothing changed, without a key.
    bool StoreServiceFields(const vt::buffer& key);
    // The working descriptor replaced by the FTP dialog's result.
    void ReplaceDescriptor(const std::wstring& descriptor);

    // OK: stores the service fields and checks them; when the dialog closes
    // and a record is given, the record's sync flag and descriptor are
    // written when either changed (Changed() then true).
    ServiceSettingOk Ok(OpenFileInfo* record, const vt::buffer& key);
    bool Changed() const { return changed_; }

    // The smartphone's connection text: the stored access code, "@", the
    // file's id and "@" and the file's key text.
    std::wstring ConnectionText(const OpenFileInfo& record, const vt::buffer& key) const;

    // The message the dialog shows for an outcome other than Closed.
    static std::wstring OkMessage(ServiceSettingOk outcome);

private:
    std::wstring descriptor_;
    std::wstring opening_;
    std::wstring stored_code_;
    std::wstring mask_;
    bool code_complete_ = false;
    bool changed_ = false;
};
