/*
 * Builds the Japanese messages for refused or skipped edits by joining a subject to a form of the
 * edit's verb. Refusals take the active form before できません; reports of a bulk edit take the passive
 * stem before ませんでした. TellIfRestricted turns a refusal into text and a box, and its result tells
 * the caller whether the box was shown.
 */
#include "document/RestrictedEdits.h"

#include "foundation/app/UiServices.h"
#include "model/Task.h"

namespace {

// The edit's verb, as "…できません" takes it and as "…ませんでした" takes it.
struct VerbForms {
    const wchar_t* active;
    // A stem, not a whole word: 削除され becomes 削除されませんでした.
    const wchar_t* passive;
};

VerbForms FormsOf(RestrictedEdit edit)
{
    switch (edit) {
    case RestrictedEdit::Rename: return {L"名前を変更", L"名前を変更され"};
    case RestrictedEdit::Delete: return {L"削除", L"削除され"};
    case RestrictedEdit::Move: return {L"移動", L"移動され"};
    case RestrictedEdit::Change: return {L"変更", L"変更され"};
    case RestrictedEdit::Cut: return {L"切り取り", L"切り取られ"};
    case RestrictedEdit::Paste: return {L"貼り付け", L"貼り付けられ"};
    case RestrictedEdit::Add: return {L"タスクを追加", L"追加され"};
    case RestrictedEdit::Sort: return {L"並べ替え", L"並べ替えられ"};
    }
    // Reached only by a value outside the enumerators, as the switch has no default.
    return {L"変更", L"変更され"};
}

const wchar_t* Verb(RestrictedEdit edit) { return FormsOf(edit).active; }

const wchar_t* PassiveVerb(RestrictedEdit edit) { return FormsOf(edit).passive; }

std::wstring Because(const std::wstring& subject, RestrictedEdit edit)
{
    return subject + L"編集が制限されているため、" + Verb(edit) + L"できません。";
}

} // namespace

std::wstring RestrictedRefusalText(RestrictedEdit edit) { return Because(L"このタスクは", edit); }

std::wstring RestrictedRefusalText(const RestrictedRefusal& refusal, RestrictedEdit edit)
{
    // A null node leaves the name empty, so the folder texts show 「」 in its place.
    const std::wstring name = refusal.node != nullptr ? refusal.node->name : std::wstring();
    switch (refusal.part) {
    case RestrictedPart::None: return {};
    case RestrictedPart::Task: return RestrictedRefusalText(edit);
    case RestrictedPart::Folder: return Because(L"フォルダ「" + name + L"」は", edit);
    case RestrictedPart::Contents:
        return L"フォルダ「" + name + L"」には編集が制限されているタスクが含まれているため、" + Verb(edit) +
               L"できません。";
    }
    return {};
}

std::wstring RestrictedLeftAloneText(size_t count, RestrictedEdit edit)
{
    return L"編集が制限されている " + std::to_wstring(count) + L" 件のタスクは" + PassiveVerb(edit) + L"ませんでした。";
}

std::wstring RestrictedContentsLeftAloneText(size_t count, RestrictedEdit edit)
{
    return L"編集が制限されているタスクを含む " + std::to_wstring(count) + L" 件のフォルダは" + PassiveVerb(edit) +
           L"ませんでした。";
}

void TellRestricted(const std::wstring& text)
{
    ShowSystemMessageBox(L"", text, MsgIcon::Information, MsgButtons::Ok);
}

bool TellIfRestricted(const RestrictedRefusal& refusal, RestrictedEdit edit)
{
    // Part None returns before the box, since its text would be empty.
    if (!refusal)
        return false;
    TellRestricted(RestrictedRefusalText(refusal, edit));
    return true;
}
