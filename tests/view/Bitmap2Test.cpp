#include "view/Bitmap2.h"

#include <gtest/gtest.h>

namespace {

TEST(Bitmap2, GrowsOnlyForLargerRequests)
{
    CBitmap2 bitmap;
    EXPECT_TRUE(bitmap.SizeRect().isEmpty());
    struct Case {
        int cx, cy;
        int width, height;
    } cases[] = {
        {100, 50, 356, 306}, // made with room
        {300, 300, 356, 306}, // fits: kept
        {357, 10, 614, 266}, // wider: an odd width made even, then the room
        {0, 0, 614, 266},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitmap.Prepare(c.cx, c.cy), 0);
        EXPECT_EQ(bitmap.SizeRect(), QRect(0, 0, c.width, c.height)) << c.cx << "x" << c.cy;
        EXPECT_EQ(bitmap.Image().size(), QSize(c.width, c.height));
    }
}

} // namespace
