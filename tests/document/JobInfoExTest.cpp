/*
 * Runs a job's cancel check through its base class against each mix of program readiness and
 * splash click: true comes out for a click before readiness alone, and a plain base job reports
 * false.
 */
#include "document/JobInfoEx.h"

#include "document/DocumentHost.h"
#include "document/ProgramState.h"

#include <gtest/gtest.h>

namespace {

class SplashHost : public DocumentHost {
public:
    bool IsSplashCancelled() override { return cancelled; }
    bool cancelled = false;
};

TEST(JobInfoEx, StartUpSyncIsCancelledBySplashClickUntilTheProgramIsReady)
{
    struct Case {
        bool ready;
        bool cancelled;
        bool result;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
    SplashHost host;
    ScopedDocumentHost scoped(host);
    JobInfoExPtr job = std::make_shared<CJobInfoEx>();
    const CJobInfo& base = *job;
    for (const Case& c : cases) {
        // Readiness is program-wide and outlasts a case, so each case starts from the reset state.
        ResetProgramReadyForTests();
        if (c.ready)
            SetProgramReady();
        host.cancelled = c.cancelled;
        EXPECT_EQ(base.IsCanceled(), c.result) << c.ready << c.cancelled;
    }
    ResetProgramReadyForTests();
    EXPECT_FALSE(CJobInfo().IsCanceled());
}

} // namespace
