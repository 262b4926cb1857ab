// The date page's pickers as the user meets them: a task without a date
// offers today (never a made-up date), the long date fits the field at the
// page's own width, and a year typed over the shown one is taken.
#include "panes/PropPageDateTime.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PageTestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

class DatePageTypingTest : public TaskPageTest {
protected:
    QCheckBox* Check(int id) { return page_->findChild<QCheckBox*>(QStringLiteral("check%1").arg(id)); }
    QDateEdit* Picker(int id) { return page_->findChild<QDateEdit*>(QStringLiteral("field%1").arg(id)); }
    void Open(CTask* task, int width)
    {
        Select(task);
        page_ = std::make_unique<CPropPageDateTime>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
        page_->resize(width, page_->height());
        QApplication::processEvents();
    }
    std::unique_ptr<CPropPageDateTime> page_;
};

constexpr int kPickers[] = {1356, 1357, 1361, 1362, 1363};

} // namespace

TEST_F(DatePageTypingTest, ATaskWithoutDatesOffersTodayInEveryPicker)
{
    Open(task_, 240);
    for (int id : kPickers) {
        SCOPED_TRACE(id);
        QDateEdit* picker = Picker(id);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->date(), QDate(2024, 5, 10));
        EXPECT_EQ(picker->text(), QStringLiteral("2024年5月10日"));
        EXPECT_FALSE(picker->text().contains(QStringLiteral("2000")));
    }
}

TEST_F(DatePageTypingTest, TheLongDateFitsTheFieldAtThePagesWidth)
{
    // The widest date of the long format.
    task_->begin = Day(2024, 12, 28);
    task_->end = Day(2024, 12, 30);
    Open(task_, 240);
    for (int id : kPickers) {
        SCOPED_TRACE(id);
        QDateEdit* picker = Picker(id);
        QLineEdit* line = picker->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        const int needed = line->fontMetrics().horizontalAdvance(picker->text());
        EXPECT_LE(needed, line->width() - 4) << picker->text().toStdString();
        EXPECT_LE(picker->mapTo(page_.get(), QPoint(picker->width(), 0)).x(), page_->width());
    }
}

TEST_F(DatePageTypingTest, ATypedYearIsTaken)
{
    task_->begin = Day(2024, 5, 6);
    Open(task_, 240);
    QDateEdit* picker = Picker(1356);
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, QStringLiteral("2025"));
    EXPECT_EQ(picker->date(), QDate(2025, 5, 6)) << picker->text().toStdString();
    Check(1039)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(task_->begin, Day(2025, 5, 6));
}
