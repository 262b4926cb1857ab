/*
 * Checks what the model gets from its host in two states: with none installed, where the answers
 * are null, empty or the caller's own default, and with fakes installed by nested guards. The
 * guards work as a stack, so leaving a scope brings back the host that was current when it was
 * entered.
 */
#include "model/ModelHost.h"

#include "ModelTestSupport.h"
#include "model/Calendar.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ModelHost, WithoutAHostTheBaseClassGivesNeutralAnswers)
{
    ModelHost* host = GetModelHost();
    ASSERT_NE(host, nullptr);
    // No host installed and no application object: nothing is known.
    EXPECT_EQ(host->GetDefaultCalendar(), nullptr);
    EXPECT_EQ(host->GetFileCalendar(nullptr), nullptr);
    EXPECT_FALSE(host->HasDocument());
    EXPECT_EQ(host->GetTaskParameter(nullptr), nullptr);
    EXPECT_EQ(host->GetDocumentPath(), L"");
    EXPECT_EQ(host->GetProfileString(L"Calendar", L"TimeOfst", L"fallback"), L"fallback");
    EXPECT_EQ(host->GetCurrentUserNames(), nullptr);
    EXPECT_EQ(host->GetUserSettingFolder(), L"");
    EXPECT_EQ(host->GetExeFolder(), L"");
    EXPECT_TRUE(IsNullGuid(host->GetInstallationId()));
    EXPECT_EQ(ModelProfileString(L"a", L"b", L"c"), L"c");
    EXPECT_EQ(ModelDefaultCalendar(), nullptr);
}

TEST(ModelHost, InstalledHostAnswersAndTheGuardPutsThePreviousBack)
{
    // Taken before any guard exists, so the last check can compare against the very same object.
    ModelHost* fallback = GetModelHost();
    auto calendar = std::make_unique<CCalendar>();
    FakeModelHost outer;
    outer.profile[{L"Calendar", L"TimeOfst"}] = L"3";
    outer.default_calendar = calendar.get();
    FakeModelHost inner;
    {
        ScopedModelHost useOuter(outer);
        EXPECT_EQ(GetModelHost(), &outer);
        EXPECT_EQ(ModelProfileString(L"Calendar", L"TimeOfst", L"0"), L"3");
        EXPECT_EQ(ModelDefaultCalendar(), calendar.get());
        {
            ScopedModelHost useInner(inner);
            EXPECT_EQ(GetModelHost(), &inner);
            // The inner host has no profile entry, so the caller's default comes back. The 3 of
            // the outer host is not consulted, because hosts replace each other and do not chain.
            EXPECT_EQ(ModelProfileString(L"Calendar", L"TimeOfst", L"0"), L"0");
            EXPECT_EQ(ModelDefaultCalendar(), nullptr);
        }
        EXPECT_EQ(GetModelHost(), &outer);
    }
    EXPECT_EQ(GetModelHost(), fallback);
}
