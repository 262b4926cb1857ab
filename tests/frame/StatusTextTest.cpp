/*
 * Checks the status line of a folder built in memory, with no document: against the folder's own
 * tooltip summary, and against the line made from its progress sums, which must agree.
 */
#include "shell/frame/StatusText.h"

#include "tests/frame/FrameTestSupport.h"

#include "model/Task.h"

#include <gtest/gtest.h>

TEST(StatusText, SummaryLinesJoinWithIdeographicSpacesOrTheIdlePromptStands)
{
    TaskPtr folder = CTask::Create();
    folder->folder = true;
    std::wstring summary;
    if (!folder->GetTooltipText(summary)) {
        EXPECT_EQ(frame::SelectedTaskStatusText(*folder), frame::kIdlePrompt);
    }

    // The returned handles are dropped: the folder's list of children keeps the tasks, and the
    // next line reads the first from it.
    CTask::Create(folder.get());
    CTask::Create(folder.get(), folder->children.back().get());
    ASSERT_TRUE(folder->GetTooltipText(summary));
    ASSERT_NE(summary.find(L"\r\n"), std::wstring::npos) << "a summary of several lines";
    const std::wstring line = frame::SelectedTaskStatusText(*folder);
    std::wstring expected = summary;
    // Two characters become one at the same index, so searching on from at + 1 skips no later
    // break.
    for (size_t at = expected.find(L"\r\n"); at != std::wstring::npos; at = expected.find(L"\r\n", at + 1))
        expected.replace(at, 2, L"\u3000");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.find(L'\r'), std::wstring::npos);
}

// A folder's text from its sums is the one made from the folder; sums of no
// task give the idle prompt.
TEST(StatusText, AFoldersTextFromItsSumsIsItsOwn)
{
    TaskPtr folder = CTask::Create();
    folder->folder = true;
    EXPECT_EQ(frame::FolderStatusText(folder->SumFolderProgress()), frame::kIdlePrompt);
    TaskPtr task = CTask::Create(folder.get());
    task->p = true;
    task->deg = 40.0;
    TaskPtr done = CTask::Create(folder.get(), task.get());
    done->stop = DateValue::FromDate(2024, 5, 1);
    const std::wstring line = frame::FolderStatusText(folder->SumFolderProgress());
    EXPECT_EQ(line, frame::SelectedTaskStatusText(*folder));
    // Without this the equality above would also hold if both were the idle prompt.
    EXPECT_NE(line, frame::kIdlePrompt);
}
