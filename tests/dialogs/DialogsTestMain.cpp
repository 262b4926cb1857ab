// The dialogs tests' main: one QApplication (offscreen, Fusion style) for the
// widgets, then every test.
#include "tests/support/WorkingFolderGuard.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const testsupport::WorkingFolderGuard* guard = testsupport::WorkingFolderGuard::Install();
    return guard->Result(RUN_ALL_TESTS());
}
