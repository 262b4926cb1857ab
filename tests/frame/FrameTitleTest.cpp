#include "shell/frame/FrameTitle.h"

#include <gtest/gtest.h>

using frame::FrameTitleText;

TEST(FrameTitle, TheTitleCarriesTheModifiedAndReadOnlyMarks)
{
    struct Case {
        bool document;
        std::wstring title;
        bool modified;
        bool readOnly;
        std::wstring text;
    };
    const Case cases[] = {
        {false, L"仕事", true, true, L"Vorn.5 Professional"},
        {true, L"", false, false, L"Vorn.5 Professional"},
        {true, L"仕事.xhc5", false, false, L"仕事.xhc5 - Vorn.5 Professional"},
        {true, L"仕事.xhc5", true, false, L"仕事.xhc5 * - Vorn.5 Professional"},
        {true, L"古い.xhc", false, true, L"古い.xhc [読み取り専用] - Vorn.5 Professional"},
        {true, L"古い.xhc", true, true, L"古い.xhc * [読み取り専用] - Vorn.5 Professional"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTitleText(c.document, c.title, c.modified, c.readOnly), c.text);
}
