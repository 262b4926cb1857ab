/*
 * Exercises the options page for the Ambient font, font size, row height and large icon settings.
 * A test puts strings into the host's live store, builds the page, which reads them into its
 * widgets, and then compares the widgets with what is saved. Close writes to the live store, while
 * SaveToProfile fills a separate profile and leaves the live one as it was. A missing key and an
 * empty string are separate cases: the first is saved as the settings table's default, the second
 * stays empty while its list is untouched.
 */
#include "dialogs/OptionPageAmbient2.h"

#include "dialogs/OptionFonts.h"
#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

using optionstest::OptionPageTest;

// The font list is filled before a test body runs, because the tests take its first and last
// entries and its size without filling it themselves.
class OptionPageAmbient2Test : public OptionPageTest {
protected:
    OptionPageAmbient2Test() { FillOptionFontList(); }
};

TEST_F(OptionPageAmbient2Test, FontListHoldsScalableJapaneseFonts)
{
    const auto& fonts = GetOptionFontList();
    ASSERT_FALSE(fonts.empty()) << "fonts-noto-cjk is needed";
    for (const std::wstring& name : fonts) {
        const QString family = QString::fromStdWString(name);
        EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) << family.toStdString();
        EXPECT_FALSE(family.startsWith(QLatin1Char('@')));
    }
    // A result of 0 from find means that the name starts with the text; a name that holds it
    // further in does not count.
    const bool hasNoto = std::any_of(fonts.begin(), fonts.end(),
                                     [](const std::wstring& n) { return n.find(L"Noto Sans CJK JP") == 0; });
    EXPECT_TRUE(hasNoto);
}

TEST_F(OptionPageAmbient2Test, ListsSelectByPrefixAndRoundTrip)
{
    const std::wstring font = GetOptionFontList().front();
    // Four characters of a listed face are enough to select an item, and Close stores the full
    // name of that item. The selected face need not be the one the prefix was cut from, so the
    // checks below compare the prefix and the list's own text.
    host_.live.SetString(L"Ambient", L"Font", font.substr(0, 4));
    // The stored 1 selects the item 10, which begins with it, and Close then replaces the 1 by 10.
    host_.live.SetString(L"Ambient", L"FontSize", L"1");
    host_.live.SetString(L"Ambient", L"HSize", L"-2");
    host_.live.SetString(L"Ambient", L"LargeIcon", L"true");
    COptionPageAmbient2 page(host_);
    EXPECT_EQ(page.RowHeight()->count(), 17);
    // The items run from +8 down to -8, so a height h sits at index 8 - h: 0 at index 8 and -2 at
    // index 10.
    EXPECT_EQ(page.RowHeight()->itemText(0), QStringLiteral("+8"));
    EXPECT_EQ(page.RowHeight()->itemText(8), QStringLiteral("0"));
    EXPECT_EQ(page.RowHeight()->itemText(16), QStringLiteral("-8"));
    EXPECT_EQ(page.FontSize()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(page.RowHeight()->currentText(), QStringLiteral("-2"));
    EXPECT_GE(page.Font()->currentIndex(), 0);
    EXPECT_TRUE(page.Font()->currentText().startsWith(QString::fromStdWString(font.substr(0, 4)), Qt::CaseInsensitive));
    page.Close();
    EXPECT_EQ(Get(L"Ambient", L"FontSize"), L"10");
    EXPECT_EQ(Get(L"Ambient", L"HSize"), L"-2");
    EXPECT_EQ(Get(L"Ambient", L"LargeIcon"), L"true");
    EXPECT_EQ(Get(L"Ambient", L"Font"), page.Font()->currentText().toStdWString());
}

TEST_F(OptionPageAmbient2Test, UnknownFontIsKeptAsRead)
{
    host_.live.SetString(L"Ambient", L"Font", L"ＭＳ ゴシック");
    COptionPageAmbient2 page(host_);
    // Shown in front of the installed faces, as the lists draw with it.
    EXPECT_EQ(page.Font()->currentIndex(), 0);
    EXPECT_EQ(page.Font()->currentText(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(page.Font()->count(), static_cast<int>(GetOptionFontList().size()) + 1);
    EXPECT_EQ(page.RowHeight()->currentText(), QStringLiteral("0"));
    // Saving into a separate profile shows what would be written without a change to the live
    // store, which is why HSize is still missing there at the end.
    CProfile out;
    page.SaveToProfile(out);
    EXPECT_EQ(out.GetString(L"Ambient", L"Font", L""), L"ＭＳ ゴシック");
    // A missing size reads as the settings table's default.
    EXPECT_EQ(out.GetString(L"Ambient", L"FontSize", L"-"), L"11");
    EXPECT_EQ(out.GetString(L"Ambient", L"HSize", L""), L"0");
    EXPECT_EQ(out.GetString(L"Ambient", L"LargeIcon", L""), L"false");
    EXPECT_EQ(Get(L"Ambient", L"HSize"), L"<none>");
}

TEST_F(OptionPageAmbient2Test, NoFontShowsTheListsFaceAndSavesEmptyUntilChanged)
{
    {
        host_.live.SetString(L"Ambient", L"Font", L"");
        host_.live.SetString(L"Ambient", L"FontSize", L"");
        COptionPageAmbient2 page(host_);
        EXPECT_GE(page.Font()->currentIndex(), 0);
        EXPECT_EQ(page.Font()->currentText(), QString::fromStdWString(DefaultDisplayFace()));
        CProfile untouched;
        page.SaveToProfile(untouched);
        EXPECT_EQ(untouched.GetString(L"Ambient", L"Font", L"<none>"), L"");
        // The size likewise shows the application font's size.
        EXPECT_EQ(page.FontSize()->currentText(), QString::fromStdWString(DefaultDisplaySize()));
        EXPECT_FALSE(DefaultDisplaySize().empty());
        EXPECT_EQ(untouched.GetString(L"Ambient", L"FontSize", L"<none>"), L"");
        // Setting the current index again would be no change to the combo box, so the test moves
        // to one that differs: 1 when 0 is shown, otherwise 0.
        const int other = page.Font()->currentIndex() == 0 ? 1 : 0;
        page.Font()->setCurrentIndex(other);
        CProfile chosen;
        page.SaveToProfile(chosen);
        EXPECT_EQ(chosen.GetString(L"Ambient", L"Font", L"<none>"), page.Font()->itemText(other).toStdWString());
    }
}

TEST_F(OptionPageAmbient2Test, MissingKeysShowTheTableDefaults)
{
    // No font settings at all: the page shows what every other reader of
    // the store takes, the settings table's face and size, and keeps them.
    const QString face = QString::fromStdWString(keys::AmbientFont.DefaultText());
    COptionPageAmbient2 page(host_);
    EXPECT_EQ(page.Font()->currentText(), face);
    EXPECT_EQ(page.FontSize()->currentText(), QStringLiteral("11"));
    EXPECT_EQ(page.RowHeight()->currentText(), QStringLiteral("0"));
    EXPECT_FALSE(page.LargeIcons()->isChecked());
    CProfile untouched;
    page.SaveToProfile(untouched);
    EXPECT_EQ(untouched.GetString(L"Ambient", L"Font", L"<none>"), face.toStdWString());
    EXPECT_EQ(untouched.GetString(L"Ambient", L"FontSize", L"<none>"), L"11");
    EXPECT_EQ(untouched.GetString(L"Ambient", L"HSize", L"<none>"), L"0");
    EXPECT_EQ(untouched.GetString(L"Ambient", L"LargeIcon", L"<none>"), L"false");
}

TEST_F(OptionPageAmbient2Test, AnInstalledDefaultFaceIsShownAndAnEmptySettingKept)
{
    // The application's font is one of the listed faces: it is selected in
    // place, and an untouched list still writes back the empty setting.
    const QFont before = QGuiApplication::font();
    QFont listed(QString::fromStdWString(GetOptionFontList().back()));
    QGuiApplication::setFont(listed);
    host_.live.SetString(L"Ambient", L"Font", L"");
    COptionPageAmbient2 page(host_);
    // The application font is shared by the whole process, so it is put back as soon as the page
    // is built. The checks below therefore depend on the page having taken the face during its
    // construction.
    QGuiApplication::setFont(before);
    EXPECT_EQ(page.Font()->count(), static_cast<int>(GetOptionFontList().size())) << "nothing put in front";
    EXPECT_TRUE(page.Font()->currentText().startsWith(listed.family(), Qt::CaseInsensitive));
    CProfile untouched;
    page.SaveToProfile(untouched);
    EXPECT_EQ(untouched.GetString(L"Ambient", L"Font", L"<none>"), L"");
}

} // namespace
