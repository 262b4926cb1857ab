/*
 * Lets the user choose the list font, its size, a row-height adjustment and large icons. The
 * constructor builds the widgets with empty lists and then calls Load, which fills the lists and
 * selects what the live profile holds. Load also remembers the stored texts, and SaveToProfile
 * hands them back together with each list, so a list without a choice does not lose its setting.
 */
#include "dialogs/OptionPageAmbient2.h"

#include "dialogs/OptionFonts.h"
#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

COptionPageAmbient2::COptionPageAmbient2(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* fonts = new QGroupBox(QStringLiteral("フォント"), this);
    auto* fontLayout = new QFormLayout(fonts);
    font_ = MakeList({}, fonts);
    font_size_ = MakeList({}, fonts);
    row_height_ = MakeList({}, fonts);
    fontLayout->addRow(font_);
    fontLayout->addRow(font_size_);
    fontLayout->addRow(QStringLiteral("セルの高さ調節:"), row_height_);
    layout->addWidget(fonts);
    auto* bar = new QGroupBox(QStringLiteral("ツールバー"), this);
    auto* barLayout = new QVBoxLayout(bar);
    large_icons_ = new QCheckBox(QStringLiteral("大きいアイコンを使う"), bar);
    barLayout->addWidget(large_icons_);
    layout->addWidget(bar);
    layout->addStretch(1);
    Load();
}

void COptionPageAmbient2::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageAmbient2::OnInitDialog");
    // Painting is held back while the lists fill. Every path out of Load has to reach the matching
    // call at the end, or the page stays unpainted.
    setUpdatesEnabled(false);
    // Runs downwards so that the largest height comes first: 17 items from "+8" through "0" to
    // "-8", with +3 at index 5. Only positive numbers need the sign added.
    for (int h = 8; h >= -8; --h)
        row_height_->addItem(h > 0 ? QStringLiteral("+%1").arg(h) : QString::number(h));
    for (const std::wstring& name : GetOptionFontList())
        font_->addItem(QString::fromStdWString(name));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18})
        font_size_->addItem(QString::number(size));

    const CProfile& live = Live();
    font_read_ = options::ReadText(live, keys::AmbientFont);
    size_read_ = options::ReadText(live, keys::AmbientFontSize);
    height_read_ = options::ReadText(live, keys::AmbientHSize);
    // Selecting works on existing items, so this has to follow the loops that fill the lists.
    SelectFace(font_, font_read_, DefaultDisplayFace());
    SelectFace(font_size_, size_read_, DefaultDisplaySize());
    SelectByPrefix(row_height_, height_read_);
    large_icons_->setChecked(options::ReadFlag(live, keys::AmbientLargeIcon));
    setUpdatesEnabled(true);
}

void COptionPageAmbient2::SaveToProfile(CProfile& store)
{
    options::WriteText(store, keys::AmbientFont, SelectedFace(font_, font_read_));
    options::WriteText(store, keys::AmbientFontSize, SelectedFace(font_size_, size_read_));
    options::WriteText(store, keys::AmbientHSize, SelectedText(row_height_, height_read_));
    options::WriteFlag(store, keys::AmbientLargeIcon, IsOn(large_icons_));
}
