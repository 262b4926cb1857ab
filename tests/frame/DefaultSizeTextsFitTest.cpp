// The main window at its default size (1280 × 800), offscreen, as the program
// builds it: every header caption of the task list shows whole, user columns
// with long names included, when the user has never sized a column.
#include "tests/frame/DefaultSizeFrame.h"

#include "shell/frame/FrameDialogs.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/QtHosts.h"

#include "panes/PageDialogs.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornListCtrl.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTabBar>

#include <gtest/gtest.h>

#include <memory>

using namespace frame;

namespace {

class DefaultSizeTextsFitTest : public DefaultSizeFrame {
protected:
    // The header of the task list on show.
    CVornHeaderCtrl* Header() const
    {
        for (QWidget* widget : frame_->findChildren<QWidget*>())
            if (auto* header = dynamic_cast<CVornHeaderCtrl*>(widget); header != nullptr && header->isVisible())
                return header;
        return nullptr;
    }
};

} // namespace

TEST_F(DefaultSizeTextsFitTest, TheTaskListsCaptionsShowWhole)
{
    CProfile& store = app_.GetProfile();
    const wchar_t* names[] = {L"担当部署と責任者", L"周期", L"顧客への提出期限"};
    for (int n = 1; n <= 3; ++n) {
        const std::wstring section = L"Column0" + std::to_wstring(n);
        store.SetBool(section, L"Enable", 1);
        store.SetString(section, L"Name", names[n - 1]);
    }
    Open();
    CVornHeaderCtrl* header = Header();
    ASSERT_NE(header, nullptr);
    const QStringList captions = {QStringLiteral("名称"), QStringLiteral("状態"),
                                  QString::fromStdWString(names[0]), QString::fromStdWString(names[1]),
                                  QString::fromStdWString(names[2])};
    // The chart column comes last.
    ASSERT_EQ(header->count(), captions.size() + 1);
    const QFontMetrics metrics(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(captions[i].toStdString());
        EXPECT_LE(metrics.horizontalAdvance(captions[i]) + 2 * margin, header->sectionSize(i));
    }

    // A width the user chose is kept as it is.
    frame_.reset();
    doc_.reset();
    store.SetInt(L"View", L"User1CX", 50);
    Open();
    header = Header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->sectionSize(2), 50);
}

TEST_F(DefaultSizeTextsFitTest, EveryTabShowsItsTextOrTheBarScrolls)
{
    Open();
    int bars = 0;
    for (QTabBar* bar : frame_->findChildren<QTabBar*>()) {
        if (!bar->isVisible() || bar->count() == 0)
            continue;
        ++bars;
        SCOPED_TRACE(bar->objectName().toStdString());
        const QFontMetrics metrics(bar->font());
        bool beyond = false;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            EXPECT_LE(metrics.horizontalAdvance(bar->tabText(i)) + 4, tab.width()) << bar->tabText(i).toStdString();
            beyond = beyond || tab.right() >= bar->width();
        }
        // Tabs past the bar's end are reached with its scroll buttons.
        if (beyond) {
            EXPECT_TRUE(bar->usesScrollButtons());
        }
    }
    EXPECT_GT(bars, 0);
}
