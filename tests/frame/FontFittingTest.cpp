#include "shell/frame/FontFitting.h"

#include <gtest/gtest.h>

namespace {

const QString kFace = QStringLiteral("Arial");
const QString kText = QStringLiteral("Copyright \u00A9 2005-2014 Kestrovia Co., Ltd. All rights reserved.");

} // namespace

TEST(FitFontToRect, KeepsTheStartSizeWhenTheTextFits)
{
    QRect space(5, 7, 2000, 400);
    QFont font;
    EXPECT_EQ(FitFontToRect(kFace, space, font, 90, kText), 90);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    // The space becomes the measured text at its top left.
    EXPECT_EQ(space.topLeft(), QPoint(5, 7));
    EXPECT_EQ(space.size(), MeasureText(font, kText).size());
}

TEST(FitFontToRect, StepsDownByAPointUntilItFits)
{
    const QRect at8 = MeasureText(MakePointFont(kFace, 80), kText);
    const QRect at9 = MeasureText(MakePointFont(kFace, 90), kText);
    ASSERT_LT(at8.width(), at9.width());
    QRect space(0, 0, at8.width(), at9.height() + 10);
    QFont font;
    EXPECT_EQ(FitFontToRect(kFace, space, font, 90, kText), 80);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.0);
    EXPECT_EQ(space.size(), at8.size());
}

TEST(FitFontToRect, LimitsAndRefusals)
{
    QFont font(QStringLiteral("Sans"), 12);
    QRect space(0, 0, 100, 100);
    EXPECT_EQ(FitFontToRect(QString(), space, font, 90, kText), 0);
    QRect empty;
    EXPECT_EQ(FitFontToRect(kFace, empty, font, 90, kText), 0);
    // A start of 4.0 points or less comes back without a font being made.
    EXPECT_EQ(FitFontToRect(kFace, space, font, 40, kText), 40);
    EXPECT_EQ(font.pointSize(), 12);
    // Nothing fits a pixel: the last size tried is 5.0 points.
    QRect tiny(0, 0, 1, 1);
    EXPECT_EQ(FitFontToRect(kFace, tiny, font, 90, kText), 50);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 5.0);
}
