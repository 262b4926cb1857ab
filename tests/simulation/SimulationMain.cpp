// The main of the simulation's test program: with "--actor" first it is
// one of the simulated programs (SimulationActor.h), started by the driver;
// otherwise every test, with the working folder watched.
#include "tests/simulation/SimulationActor.h"
#include "tests/support/WorkingFolderGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--actor") == 0)
        return simulation::RunActor(argc, argv, 2);
    // A program that died leaves a closed pipe: the write fails, it does
    // not end the driver.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::WorkingFolderGuard* guard = testsupport::WorkingFolderGuard::Install();
    return guard->Result(RUN_ALL_TESTS());
}
