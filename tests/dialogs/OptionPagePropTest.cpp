/*
 * Checks how the property page turns a stored hexadecimal mask into check boxes and writes it back
 * on Close.
 */
#include "dialogs/OptionPageProp.h"

#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>

namespace {

using optionstest::OptionPageTest;
using OptionPagePropTest = OptionPageTest;

// Bit 0 is forced on, while bit 2 and anything above the low byte are dropped: FE becomes FB, and
// 104 becomes 1.
TEST_F(OptionPagePropTest, MaskRoundTripsAsEightDigits)
{
    struct Case {
        const wchar_t* stored; // null: missing
        const wchar_t* saved;
    } cases[] = {
        {nullptr, L"0000001B"}, {L"1B", L"0000001B"}, {L"FE", L"000000FB"},
        {L"104", L"00000001"},  {L"0", L"00000001"},  {L"e2", L"000000E3"},
    };
    for (const Case& c : cases) {
        host_.live.Clear();
        if (c.stored != nullptr)
            host_.live.SetString(L"Property", L"Tab", c.stored);
        COptionPageProp page(host_);
        EXPECT_TRUE(page.Box(0)->isChecked());
        EXPECT_FALSE(page.Box(0)->isEnabled());
        page.Close();
        EXPECT_EQ(Get(L"Property", L"Tab"), c.saved) << (c.stored ? QString::fromWCharArray(c.stored).toStdString() : std::string("-"));
    }
}

TEST_F(OptionPagePropTest, DefaultMaskShowsBasicPlanDetailsAndAttachments)
{
    COptionPageProp page(host_);
    const bool expected[] = {true, true, false, false, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(page.Box(i)->isChecked(), expected[i]) << i;
    // Box order is not bit order: box 6 adds 0x20 and box 1 removes 0x02, so 0x1B becomes 0x39.
    Click(page.Box(6));
    Click(page.Box(1));
    EXPECT_EQ(page.Mask(), 0x39u);
}

} // namespace
