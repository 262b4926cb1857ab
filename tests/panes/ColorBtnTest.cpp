// The colour button with its palette: a pick sets the button, stores the
// palette and its ranks and tells the owner; every other way of closing the
// palette changes nothing; the system colour dialog's answers; the swatch.
#include "panes/ColorBtn.h"

#include "panes/ColorBtnDlg.h"
#include "panes/ColorChooser.h"
#include "panes/ColorTable.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

using panestest::Received;
using panestest::RecordingTarget;

namespace {

// Red sits in the lowest byte, so Rgb(255, 0, 0) is 0x000000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The dialog that holds the button.
class Owner : public QWidget, public RecordingTarget {
public:
    explicit Owner(std::vector<Received>& log) : RecordingTarget("owner", log) { resize(200, 80); }
};

// Answers the system colour dialog from a script and records what it saw.
class ScriptedChooser : public ColorChooser {
public:
    // A refusal leaves both the colour and the custom colours as they came in, like a cancelled
    // dialog. An accepted answer also goes into the first custom slot, which lets a test follow it
    // into the settings.
    bool ChooseColor(QWidget*, uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        ++calls;
        // Recorded before the answer overwrites it, since the parameter carries the colour in both
        // directions.
        start_colors.push_back(color);
        palette_visible_during_dialog = palette_visible();
        if (!answer_ok)
            return false;
        color = answer;
        custom[0] = answer;
        return true;
    }
    bool answer_ok = false;
    uint32_t answer = 0;
    int calls = 0;
    std::vector<uint32_t> start_colors;
    std::function<bool()> palette_visible = [] { return false; };
    // Starts as true, so a check for false passes only if the dialog was really asked for while
    // the palette was hidden.
    bool palette_visible_during_dialog = true;
};

class ColorBtnTest : public VornDocTest {
protected:
    // The chooser is installed for the whole process and the button starts black. The palette
    // check is a lambda that looks at the button when the dialog is asked for, not when the
    // fixture is built.
    ColorBtnTest() : owner_(log_)
    {
        SetColorChooser(&chooser_);
        // A child of the owner, which deletes it unless a test does so first.
        button_ = new CColorBtn(&owner_);
        button_->setGeometry(10, 10, 80, 24);
        button_->SetColor(Rgb(0, 0, 0));
        owner_.show();
        chooser_.palette_visible = [this] { return button_->Palette()->isVisible(); };
    }
    // The chooser is a member of this fixture, so it is taken out before the members are
    // destroyed.
    ~ColorBtnTest() override { SetColorChooser(nullptr); }

    void Open()
    {
        QTest::mouseClick(button_, Qt::LeftButton);
        ASSERT_TRUE(button_->Palette()->isVisible());
    }
    CProfile& Profile() { return app_.GetProfile(); }
    std::wstring Stored(const wchar_t* key) { return Profile().GetString(L"ColorData", key, L"<none>"); }
    // The messages the owner received once the queued ones were delivered.
    std::vector<Received> Delivered()
    {
        QCoreApplication::processEvents();
        return log_;
    }

    // Declared before the owner, whose constructor takes a reference to it.
    std::vector<Received> log_;
    Owner owner_;
    CColorBtn* button_ = nullptr;
    ScriptedChooser chooser_;
};

} // namespace

TEST_F(ColorBtnTest, PickingAColourSetsTheButtonRanksTheHistoryAndTellsTheOwner)
{
    Open();
    CColorBtnDlg* palette = button_->Palette();
    EXPECT_EQ(palette->pos(), button_->mapToGlobal(QPoint(0, button_->height())))
        << "the palette hangs from the button's bottom-left corner";
    EXPECT_EQ(host_.timer_resets, std::vector<bool>{false}) << "the auto-save waits while the palette is open";
    EXPECT_EQ(palette->OtherButton()->text(), QStringLiteral("その他..."));

    int handled = 0;
    button_->SetPickedHandler([&] { ++handled; });
    QTest::mouseClick(palette->ColorButton(5), Qt::LeftButton);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(button_->Color(), Rgb(255, 0, 0));
    EXPECT_EQ(host_.timer_resets, (std::vector<bool>{false, true}));
    // Two hex digits for each of the 20 entries. Entry 5 gets rank 1, entries 16 to 19 age from 4,
    // 3, 2, 1 to 5, 4, 3, 2, and the fixed entries stay at FF.
    EXPECT_EQ(Stored(L"MRU"), L"FFFFFFFFFF01FFFFFFFFFFFFFFFFFFFF05040302");
    // 20 entries of eight hex digits each.
    EXPECT_EQ(Stored(L"ColorTable").size(), 160u);
    EXPECT_TRUE(log_.empty()) << "the message is posted, not sent";
    EXPECT_EQ(Delivered(), (std::vector<Received>{{"owner", UM_COLOR_PICKED, 0, 0}}));
    EXPECT_EQ(handled, 1);

    // The next click reads the stored ranks back: entry 16 (now rank 5) is
    // chosen and everything newer ages.
    Open();
    QTest::mouseClick(palette->ColorButton(16), Qt::LeftButton);
    EXPECT_EQ(button_->Color(), Rgb(0, 0, 128));
    // Entry 5 ages from 1 to 2, and entries 17 to 19 from 4, 3, 2 to 5, 4, 3.
    EXPECT_EQ(Stored(L"MRU"), L"FFFFFFFFFF02FFFFFFFFFFFFFFFFFFFF01050403");
}

TEST_F(ColorBtnTest, ClosingThePaletteWithoutAChoiceChangesNothingAndRearmsTheAutoSave)
{
    struct Case {
        const char* name;
        std::function<void(CColorBtnDlg*)> close;
    } cases[] = {
        {"Escape", [](CColorBtnDlg* p) { QTest::keyClick(p->ColorButton(0), Qt::Key_Escape); }},
        {"a click outside", [](CColorBtnDlg* p) { QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(-20, -20)); }},
        {"closing the window", [](CColorBtnDlg* p) { p->close(); }},
    };
    for (const Case& c : cases) {
        // Each pass leaves one hold and one release behind, so the record starts afresh for the
        // next way of closing.
        host_.timer_resets.clear();
        Open();
        c.close(button_->Palette());
        EXPECT_FALSE(button_->Palette()->isVisible()) << c.name;
        EXPECT_EQ(button_->Color(), Rgb(0, 0, 0)) << c.name;
        // The fallback text comes back only if the key was never written, so nothing was stored,
        // not even an unchanged palette.
        EXPECT_EQ(Stored(L"ColorTable"), L"<none>") << c.name;
        EXPECT_EQ(host_.timer_resets, (std::vector<bool>{false, true})) << c.name;
        EXPECT_TRUE(Delivered().empty()) << c.name;
    }
}

TEST_F(ColorBtnTest, TheSystemColourDialogCancelledKeepsThePaletteOpen)
{
    Open();
    QTest::mouseClick(button_->Palette()->OtherButton(), Qt::LeftButton);
    EXPECT_EQ(chooser_.calls, 1);
    // The dialog is offered the button's current colour to start from.
    EXPECT_EQ(chooser_.start_colors, std::vector<uint32_t>{Rgb(0, 0, 0)});
    EXPECT_FALSE(chooser_.palette_visible_during_dialog) << "the palette steps aside for the dialog";
    EXPECT_TRUE(button_->Palette()->isVisible()) << "back after Cancel";
    // Hiding the palette for the dialog does not count as closing it, so there is no release yet.
    EXPECT_EQ(host_.timer_resets, std::vector<bool>{false}) << "still held off";
    EXPECT_EQ(Stored(L"CommonColorTable"), L"<none>");

    // A pick afterwards still works from the reopened palette.
    QTest::mouseClick(button_->Palette()->ColorButton(12), Qt::LeftButton);
    EXPECT_EQ(button_->Color(), Rgb(0, 0, 0));
    EXPECT_EQ(host_.timer_resets, (std::vector<bool>{false, true}));
    // Entry 12 is black like the button's starting colour, so this one message is what shows that
    // the pick went through.
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(ColorBtnTest, ACustomColourTakesTheOldestEntryAndStoresTheCustomColours)
{
    chooser_.answer_ok = true;
    chooser_.answer = Rgb(12, 34, 56);
    Open();
    QTest::mouseClick(button_->Palette()->OtherButton(), Qt::LeftButton);
    EXPECT_FALSE(button_->Palette()->isVisible());
    EXPECT_EQ(button_->Color(), Rgb(12, 34, 56));
    EXPECT_EQ(host_.timer_resets, (std::vector<bool>{false, true}));
    ColorTable stored;
    // The table's own custom colours start out white. Zeroing them means the white expected in
    // slot 1 below can only have come from the settings.
    stored.custom.fill(0);
    ASSERT_TRUE(stored.Load(Profile()));
    ASSERT_TRUE(stored.LoadCustomColors(Profile()));
    // Entry 16 starts with rank 4, the highest of the replaceable entries 16 to 19, so it is the
    // oldest and gives way first.
    EXPECT_EQ(stored.palette[16], Rgb(12, 34, 56));
    EXPECT_EQ(stored.ranks[16], 1);
    EXPECT_EQ(stored.custom[0], Rgb(12, 34, 56));
    EXPECT_EQ(stored.custom[1], Rgb(255, 255, 255));
    EXPECT_EQ(Delivered(), (std::vector<Received>{{"owner", UM_COLOR_PICKED, 0, 0}}));
}

TEST_F(ColorBtnTest, TheSwatchShowsTheColourAndThePaletteItsEntries)
{
    button_->SetColor(Rgb(0, 200, 100));
    const QImage face = button_->grab().toImage();
    // The middle of the swatch, not of the button, as the right-hand part is left out: with a
    // width of 80 this is 9 + (80 - 17 - 9) / 2 = 36, at half the height, 12.
    const QPoint middle(2 + 7 + (button_->width() - 17 - 9) / 2, button_->height() / 2);
    EXPECT_EQ(face.pixelColor(middle), QColor(0, 200, 100));
    button_->setEnabled(false);
    EXPECT_NE(button_->grab().toImage().pixelColor(middle), QColor(0, 200, 100)) << "no swatch while disabled";
    button_->setEnabled(true);

    Open();
    const QImage entry = button_->Palette()->ColorButton(7)->grab().toImage();
    EXPECT_EQ(entry.pixelColor(entry.width() / 2, entry.height() / 2), QColor(255, 255, 0));
}

TEST_F(ColorBtnTest, DestroyingTheButtonWithItsPaletteOpenRearmsTheAutoSave)
{
    Open();
    EXPECT_EQ(host_.timer_resets, std::vector<bool>{false});
    // Deleting a child takes it off its parent's list, so the owner will not delete it a second
    // time.
    delete button_;
    button_ = nullptr;
    // The release has to come from the destruction itself, as nobody picked a colour or closed the
    // palette.
    EXPECT_EQ(host_.timer_resets, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Delivered().empty());
}
