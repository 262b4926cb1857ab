/*
 * Shows the tabs of the property window as check boxes and turns the boxes into the bit mask kept
 * in the store. The constructor builds the boxes and then loads the mask from the live store;
 * saving goes the other way, through Mask() into hexadecimal text.
 */
#include "dialogs/OptionPageProp.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <cwchar>

namespace {

constexpr uint32_t kDefaultMask = 0x1B;

} // namespace

COptionPageProp::COptionPageProp(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("タブの表示設定"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const QString names[] = {QStringLiteral("基本"), QStringLiteral("予定(実績)"), QStringLiteral("予定"),
                             QStringLiteral("実績"), QStringLiteral("詳細"), QStringLiteral("添付"),
                             QStringLiteral("表 (ユーザ定義列) ※Vorn.3互換")};
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(names[i], group);
        groupLayout->addWidget(boxes_[i]);
    }
    boxes_[0]->setEnabled(false);
    layout->addWidget(group);
    layout->addStretch(1);
    Load();
}

void COptionPageProp::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageProp::OnInitDialog");
    const uint32_t mask = Live().Get(keys::PropertyTab);
    boxes_[0]->setChecked(true);
    // The bits do not rise with the index: box 2 tests 0x40, while box 4 tests 0x08.
    for (size_t i = 1; i < boxes_.size(); ++i)
        boxes_[i]->setChecked((mask & kBits[i]) != 0);
}

// Starts from the fixed bit of box 0 and adds the bits of the boxes that are on: boxes 0, 1, 4 and
// 5 give 0x01 | 0x02 | 0x08 | 0x10 = 0x1B, saved as "0000001B".
uint32_t COptionPageProp::Mask() const
{
    uint32_t mask = kBits[0];
    for (size_t i = 1; i < boxes_.size(); ++i)
        if (IsOn(boxes_[i]))
            mask |= kBits[i];
    return mask;
}

void COptionPageProp::SaveToProfile(CProfile& store)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(Mask()));
    options::WriteText(store, keys::PropertyTab, text);
}
