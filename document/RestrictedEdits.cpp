#include "document/RestrictedEdits.h"

#include "foundation/app/UiServices.h"

namespace {

const wchar_t* Verb(RestrictedEdit edit)
{
    switch (edit) {
    case RestrictedEdit::Rename: return L"名前を変更";
    case RestrictedEdit::Delete: return L"削除";
    case RestrictedEdit::Move: return L"移動";
    case RestrictedEdit::Change: return L"変更";
    }
    return L"変更";
}

} // namespace

std::wstring RestrictedRefusalText(RestrictedEdit edit)
{
    return std::wstring(L"このタスクは編集が制限されているため、") + Verb(edit) + L"できません。";
}

std::wstring RestrictedLeftAloneText(size_t count, RestrictedEdit edit)
{
    return L"編集が制限されている " + std::to_wstring(count) + L" 件のタスクは" + Verb(edit) + L"されませんでした。";
}

void TellRestricted(const std::wstring& text)
{
    ShowSystemMessageBox(L"", text, MsgIcon::Information, MsgButtons::Ok);
}
