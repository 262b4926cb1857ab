/*
 * Splits a server descriptor into editable values and builds a new descriptor from what the user
 * leaves in the edits. Open keeps the real password aside and hands out a mask; Apply swaps the
 * password back in when the mask comes back unchanged. Apply is const and reports either a refusal
 * or a finished descriptor, so a refused OK leaves the state ready for another try. Open has to
 * come first, because Apply relies on the mask it sets.
 */
#include "dialogs/ServerSettingState.h"

#include "dialogs/DescriptorText.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "sync/ServerDescriptor.h"

#include <array>
#include <utility>

namespace {

const wchar_t* EditLabel(ServerSettingEdit edit)
{
    switch (edit) {
    case ServerSettingEdit::Host: return L"ホストアドレス";
    case ServerSettingEdit::User: return L"ユーザＩＤ";
    case ServerSettingEdit::Password: return L"パスワード";
    case ServerSettingEdit::Folder: return L"ホストフォルダ";
    case ServerSettingEdit::Port: return L"ポート番号";
    }
    return L"";
}

} // namespace

// Runs for each copy of the values too, so a temporary or edited copy wipes its own texts.
ServerSettingValues::~ServerSettingValues()
{
    WipeText(host);
    WipeText(user);
    WipeText(password);
    WipeText(folder);
    WipeText(port);
}

ServerSettingState::~ServerSettingState()
{
    WipeText(stored_password_);
    WipeText(mask_);
}

void ServerSettingState::Open(const std::wstring& descriptor, const vt::buffer& key)
{
    values_ = ServerSettingValues();
    WipeText(stored_password_);
    WipeText(mask_);
    stored_password_.clear();
    mask_.clear();
    if (descriptor.empty()) {
        // 21 is the standard FTP control port.
        values_.port = L"21";
        values_.passive = true;
        return;
    }
    const ServerDescriptor fields(descriptor, key);
    values_.host = fields.Get(DescriptorField::Host);
    values_.user = fields.Get(DescriptorField::User);
    values_.folder = fields.Get(DescriptorField::Folder);
    values_.port = fields.Get(DescriptorField::Port);
    values_.passive = fields.IsPassive();
    values_.ftps = fields.IsFtps();
    // The password goes only to the private member; a five-character one reaches the values as
    // "*****".
    stored_password_ = fields.Get(DescriptorField::Password);
    // One "*" per character as the edit counts them (UTF-16 units).
    mask_.assign(Utf16Length(stored_password_), L'*');
    values_.password = mask_;
}

ServerSettingOutcome ServerSettingState::Apply(const ServerSettingValues& edited, const vt::buffer& key) const
{
    ServerSettingOutcome outcome;
    // The order of this table decides which edit is reported when several are wrong. It points at
    // the caller's strings and copies none of them.
    const std::array<std::pair<ServerSettingEdit, const std::wstring*>, 5> edits = {{
        {ServerSettingEdit::Host, &edited.host},
        {ServerSettingEdit::User, &edited.user},
        {ServerSettingEdit::Password, &edited.password},
        {ServerSettingEdit::Folder, &edited.folder},
        {ServerSettingEdit::Port, &edited.port},
    }};
    for (const auto& [edit, text] : edits) {
        // Exactly 80 units pass and 81 are refused. All lengths are checked before any characters,
        // so an overlong port is reported ahead of an unstorable host.
        if (Utf16Length(*text) > kServerSettingMaxLength) {
            outcome.refusal = ServerSettingRefusal::TooLong;
            outcome.edit = edit;
            return outcome;
        }
    }
    // After an empty descriptor both mask and stored password are empty, so an untouched edit
    // still gives an empty password.
    const std::wstring& password = edited.password == mask_ ? stored_password_ : edited.password;
    for (const auto& [edit, text] : edits) {
        // Checks the password that will really be stored, as the mask's asterisks would pass in
        // any case.
        const std::wstring& checked = edit == ServerSettingEdit::Password ? password : *text;
        if (!HoldsInCp932(checked)) {
            outcome.refusal = ServerSettingRefusal::NotCp932;
            outcome.edit = edit;
            return outcome;
        }
    }
    // Checked last; no edit is to blame here, so outcome.edit keeps its default and means nothing.
    if (key.size() == 0) {
        outcome.refusal = ServerSettingRefusal::NoKey;
        return outcome;
    }
    // Starts from an empty descriptor, so a field not set below does not carry over from the
    // opened one.
    ServerDescriptor fields;
    fields.Set(DescriptorField::Host, edited.host);
    fields.Set(DescriptorField::User, edited.user);
    fields.Set(DescriptorField::Password, password);
    fields.Set(DescriptorField::Port, edited.port.empty() ? std::wstring(L"21") : edited.port);
    fields.Set(DescriptorField::Folder, edited.folder);
    fields.Set(DescriptorField::Passive, edited.passive ? L"1" : L"0");
    // This field holds a text, not the "1" or "0" that the passive field uses.
    fields.Set(DescriptorField::Ftps, edited.ftps ? L"SSL/TLS" : L"");
    outcome.descriptor = fields.Encipher(key);
    return outcome;
}

std::wstring ServerSettingState::RefusalText(ServerSettingRefusal refusal, ServerSettingEdit edit)
{
    switch (refusal) {
    case ServerSettingRefusal::None: return {};
    case ServerSettingRefusal::TooLong:
        return std::wstring(EditLabel(edit)) + L"は " + std::to_wstring(kServerSettingMaxLength) +
               L" 文字以下で入力してください。";
    case ServerSettingRefusal::NotCp932:
        return std::wstring(EditLabel(edit)) + L"に保存できない文字が含まれています。";
    case ServerSettingRefusal::NoKey: return L"サーバー設定を保存できません。プログラムの設定が不足しています。";
    }
    return {};
}
