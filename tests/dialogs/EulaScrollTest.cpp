// The terms of use open at their start: the text shows from its first line,
// and the scroll bar's thumb stands at the top with it, whether the dialog
// asks for the agreement or only shows the terms again.
#include "dialogs/DlgEula.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(EulaScroll, TheTermsOpenAtTheirStartWithTheThumbAtTheTop)
{
    testsupport::FakeUiServices ui;
    ScopedUiServices scoped(ui);
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    const std::wstring terms = WidePath(std::string(source != nullptr ? source : ".") + "/resources/EULA.rtf");
    for (bool agreement : {true, false}) {
        SCOPED_TRACE(agreement ? "agreement" : "re-display");
        CDlgEula dialog;
        dialog.agreement_mode = agreement;
        dialog.SetTextPath(terms);
        dialog.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QTextEdit* text = dialog.Text();
        QScrollBar* bar = text->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the terms are longer than the field";
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(text->textCursor().position(), 0);
        // The first characters are those at the field's top left.
        EXPECT_LT(text->cursorForPosition(QPoint(4, 4)).position(), 40);
        dialog.reject();
    }
}
