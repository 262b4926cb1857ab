// A date field's month calendar fits the date pages' width (240 pixels, 6 of
// margin each side) with the seven weekday columns whole, in the fonts of a
// Japanese desktop, whatever the locale.
#include "panes/CalendarField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFont>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(CalendarField, TheMonthFitsThePageInACjkFont)
{
    struct Case {
        const char* what;
        int points;
        QLocale locale;
    };
    const Case cases[] = {
        {"9 points, Japanese", 9, QLocale(QLocale::Japanese, QLocale::Japan)},
        {"11 points, Japanese", 11, QLocale(QLocale::Japanese, QLocale::Japan)},
        {"11 points, no locale", 11, QLocale::c()},
    };
    const QFont before = QApplication::font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), c.points));
        QWidget page;
        page.setLocale(c.locale);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(6, 6, 6, 6);
        CalendarField field(&page, layout, 1038, 1040, QStringLiteral("開始日"));
        EXPECT_EQ(field.Calendar()->objectName(), QStringLiteral("calendar1040"));
        EXPECT_LE(field.Calendar()->minimumSizeHint().width(), 240 - 12);
        EXPECT_LE(page.minimumSizeHint().width(), 240);
        page.resize(240, page.sizeHint().height());
        page.show();
        QApplication::processEvents();
        EXPECT_LE(field.Calendar()->geometry().right(), 240 - 6);
    }
    QApplication::setFont(before);
}
