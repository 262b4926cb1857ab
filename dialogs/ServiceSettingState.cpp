/*
 * Holds the network sync settings while their dialog is open and writes them to the file's record
 * on OK. Open deciphers the descriptor into switches and a masked access code, and the later steps
 * work on a private descriptor that is enciphered again after each change. The descriptor as
 * opened is kept beside it, so Ok can tell whether the record needs updating. The record is
 * touched only at the end of Ok, after the checks have passed.
 */
#include "dialogs/ServiceSettingState.h"

#include "dialogs/DescriptorText.h"
#include "foundation/base/Guid.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/OpenFileInfo.h"
#include "sync/ServerDescriptor.h"

namespace {

// The first six units of the code, then one "*" for each further unit.
std::wstring MaskOf(const std::wstring& code)
{
    const size_t units = Utf16Length(code);
    if (units <= 6)
        return code;
    // The padding is counted from the length of the cut text, so the mask is as long as the code
    // even if the cut yields fewer than six units. "ABCDEFGHIJ" becomes "ABCDEF****"; a code of
    // six units or fewer is shown whole.
    std::wstring mask = Utf16Cut(code, 6);
    mask.append(units - Utf16Length(mask), L'*');
    return mask;
}

} // namespace

ServiceSettingState::~ServiceSettingState()
{
    WipeText(code_edit);
    WipeText(descriptor_);
    WipeText(opening_);
    WipeText(stored_code_);
    WipeText(mask_);
}

void ServiceSettingState::Open(bool syncOn, const std::wstring& descriptor, const vt::buffer& key)
{
    descriptor_ = descriptor;
    opening_ = descriptor;
    changed_ = false;
    const ServerDescriptor fields(descriptor, key);
    sync = syncOn;
    mobile = fields.Get(DescriptorField::Mobile) == L"1";
    const std::wstring& choice = fields.Get(DescriptorField::Service);
    // Without a recorded choice, a filled-in host means the user's own server; otherwise only "F"
    // does.
    own_server = choice.empty() ? !fields.Get(DescriptorField::Host).empty() : choice == L"F";
    stored_code_ = fields.Get(DescriptorField::ConnectionId);
    mask_ = MaskOf(stored_code_);
    code_edit = mask_;
    // The mask is as long as the code, so it can stand in for it here. CodeEdited compares against
    // this starting value.
    code_complete_ = Utf16Length(mask_) >= kAccessCodeCompleteLength;
}

ServiceSettingEnables ServiceSettingState::Enables() const
{
    ServiceSettingEnables e;
    if (!sync)
        return e;
    e.code_group = !own_server;
    e.ftp_group = own_server;
    e.own_server = true;
    e.mobile = code_complete_ && !own_server;
    // Connecting needs all that the mobile switch needs, and the switch turned on.
    e.connect = code_complete_ && mobile && !own_server;
    return e;
}

// True only when the text crosses the complete length in either direction, which is when the
// enabled controls can change; other keystrokes give false.
bool ServiceSettingState::CodeEdited(const std::wstring& text)
{
    code_edit = text;
    const bool complete = Utf16Length(text) >= kAccessCodeCompleteLength;
    if (complete == code_complete_)
        return false;
    code_complete_ = complete;
    return true;
}

bool ServiceSettingState::StoreServiceFields(const vt::buffer& key)
{
    if (key.size() == 0)
        return false;
    // Starts from the current descriptor, so the server fields, such as host and password, survive
    // the three changes below.
    ServerDescriptor fields(descriptor_, key);
    fields.Set(DescriptorField::ConnectionId, CodeToStore());
    fields.Set(DescriptorField::Service, own_server ? L"F" : L"A");
    fields.Set(DescriptorField::Mobile, mobile ? L"1" : L"");
    WipeText(descriptor_);
    descriptor_ = fields.Encipher(key);
    return true;
}

void ServiceSettingState::ReplaceDescriptor(const std::wstring& descriptor)
{
    // This also catches a reference to descriptor_ itself, which the wipe below would destroy
    // before it was copied.
    if (descriptor == descriptor_)
        return;
    WipeText(descriptor_);
    descriptor_ = descriptor;
}

ServiceSettingOk ServiceSettingState::Ok(OpenFileInfo* record, const vt::buffer& key)
{
    // A code that code page 932 cannot hold would be stored changed.
    if (!HoldsInCp932(CodeToStore()))
        return ServiceSettingOk::NotCp932;
    // The fields are stored before the validity test, so an Invalid result leaves the working
    // descriptor updated but the record untouched.
    if (!StoreServiceFields(key))
        return ServiceSettingOk::NoKey;
    const ServerDescriptor fields(descriptor_, key);
    if (sync) {
        // The user's own server needs a host, the other service a non-empty code. With sync off
        // neither is asked for, so incomplete settings can still be closed.
        const bool valid = own_server ? !fields.Get(DescriptorField::Host).empty() : !code_edit.empty();
        if (!valid)
            return ServiceSettingOk::Invalid;
    }
    // Compares with the descriptor as opened; changed_ is set only when the record is really
    // written.
    if (record != nullptr && (record->inet != sync || descriptor_ != opening_)) {
        changed_ = true;
        record->inet = sync;
        record->server = descriptor_;
    }
    return ServiceSettingOk::Closed;
}

std::wstring ServiceSettingState::ConnectionText(const OpenFileInfo& record, const vt::buffer& key) const
{
    // Reads the working descriptor, so the text follows the fields last stored, not a code still
    // being typed.
    const ServerDescriptor fields(descriptor_, key);
    return fields.Get(DescriptorField::ConnectionId) + L"@" + GuidToWString(record.id) + L"@" + record.GetKeyText();
}

std::wstring ServiceSettingState::OkMessage(ServiceSettingOk outcome)
{
    switch (outcome) {
    case ServiceSettingOk::Closed: return {};
    case ServiceSettingOk::Invalid: return L"ネット同期の設定が正しくありません。";
    case ServiceSettingOk::NotCp932: return L"アクセスコードに保存できない文字が含まれています。";
    case ServiceSettingOk::NoKey: return L"サーバー設定を保存できません。プログラムの設定が不足しています。";
    }
    return {};
}
