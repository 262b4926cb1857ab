// The main of the test programs without a GUI: every test, with the working
// folder watched.
#include "tests/support/WorkingFolderGuard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::WorkingFolderGuard* guard = testsupport::WorkingFolderGuard::Install();
    return guard->Result(RUN_ALL_TESTS());
}
