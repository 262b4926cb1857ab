// The frame tests need one QApplication for the whole run (offscreen,
// Fusion, 96 DPI).
#include "tests/support/WorkingFolderGuard.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_FONT_DPI", "96", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const testsupport::WorkingFolderGuard* guard = testsupport::WorkingFolderGuard::Install();
    return guard->Result(RUN_ALL_TESTS());
}
