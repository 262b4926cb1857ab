/*
 * Checks the dialog that edits a list of user names as text, one name per line. Each test gives it
 * a list, changes the text and reads the list back after OK or cancel. The owner mode passes
 * through unchanged, since only the names can be edited here.
 */
#include "dialogs/DlgPrivilegeEdit.h"

#include "foundation/text/TextHelpers.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

UserNameList Names(std::initializer_list<const wchar_t*> names, OwnerMode mode)
{
    UserNameList list;
    // Names are held as interned pointers, so the helper interns each one just as the dialog is
    // expected to.
    for (const wchar_t* name : names)
        list.names.push_back(InternString(name));
    list.owner_mode = mode;
    return list;
}

std::vector<std::wstring> Texts(const UserNameList& list)
{
    // Copied into strings because comparing the raw pointers would compare addresses and not text.
    return std::vector<std::wstring>(list.names.begin(), list.names.end());
}

} // namespace

TEST(DlgPrivilegeEdit, ShowsOneNamePerLineWithoutATrailingBreak)
{
    CDlgPrivilegeEdit dialog;
    dialog.SetList(Names({L"営業部", L"sato"}, kOwnerRestrictEdit));
    EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("営業部\nsato"));
}

TEST(DlgPrivilegeEdit, OkReadsTheLinesAsNames)
{
    struct Case {
        const char* label;
        const char* text;
        std::vector<std::wstring> names;
    };
    // Names match only as exact text, so " a" and "a" are two entries. In "b, a, b" the second "b"
    // is dropped and the order stays b, a, which also shows that nothing is sorted.
    const Case cases[] = {
        {"empty lines and a trailing break add nothing", "a\n\n\nb\n", {L"a", L"b"}},
        {"a name twice is kept at its first place", "b\na\nb", {L"b", L"a"}},
        {"blanks are kept", " a\na\na b ", {L" a", L"a", L"a b "}},
        {"an emptied edit gives no names", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDlgPrivilegeEdit dialog;
        // The old name must be gone afterwards: the text replaces the list and is not added to it.
        dialog.SetList(Names({L"old"}, kOwnerRestrictReservation));
        dialog.Edit()->setPlainText(QString::fromUtf8(c.text));
        dialog.OkButton()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Texts(dialog.List()), c.names);
        // The mode is the caller's to decide.
        EXPECT_EQ(dialog.List().owner_mode, kOwnerRestrictReservation);
        // Names are interned: equal names are the same text.
        for (const wchar_t* name : dialog.List().names)
            EXPECT_EQ(name, InternString(name));
    }
}

TEST(DlgPrivilegeEdit, CancelLeavesTheList)
{
    CDlgPrivilegeEdit dialog;
    dialog.SetList(Names({L"a"}, kOwnerNone));
    dialog.Edit()->setPlainText(QStringLiteral("b"));
    dialog.reject();
    EXPECT_EQ(Texts(dialog.List()), std::vector<std::wstring>{L"a"});
}
