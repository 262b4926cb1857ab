#include "shell/frame/StatusText.h"

#include "tests/frame/FrameTestSupport.h"

#include "model/Task.h"

#include <gtest/gtest.h>

TEST(StatusText, SummaryLinesJoinWithIdeographicSpacesOrTheIdlePromptStands)
{
    TaskPtr folder = CTask::Create();
    folder->folder = true;
    std::wstring summary;
    if (!folder->GetTooltipText(summary))
        EXPECT_EQ(frame::SelectedTaskStatusText(*folder), frame::kIdlePrompt);

    CTask::Create(folder.get());
    CTask::Create(folder.get(), folder->children.back().get());
    ASSERT_TRUE(folder->GetTooltipText(summary));
    ASSERT_NE(summary.find(L"\r\n"), std::wstring::npos) << "a summary of several lines";
    const std::wstring line = frame::SelectedTaskStatusText(*folder);
    std::wstring expected = summary;
    for (size_t at = expected.find(L"\r\n"); at != std::wstring::npos; at = expected.find(L"\r\n", at + 1))
        expected.replace(at, 2, L"\u3000");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.find(L'\r'), std::wstring::npos);
}
