// Two computers change the same task of a synchronised file from the same
// revision, close together in time, and save in turns through the loopback
// server: after two rounds of saves both hold the same version of the task,
// and keep holding it. The second to save is told once; so is whose change
// went, that its step over the task can no longer be undone.
#include "document/ServerCopyTransfer.h"

#include "document/VornDoc.h"
#include "document/TaskFileComplete.h"
#include "foundation/io/FileApi.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/document/SharedFileMachines.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace testsupport;

struct EditCase {
    const char* name;
    int64_t apart_ms;      // B's change after A's
    bool later_wins;       // the later change must be the one both keep
};

class ConflictingEditsTest : public ::testing::TestWithParam<EditCase>, protected SharedFileMachines {
protected:
    void SetUp() override
    {
        PrepareMachines();
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Tls::Trusted;
        StartServer(options);
    }

    bool Save(Machine& c)
    {
        Use(c);
        clock_.Advance(3000);
        return c.doc->SaveDocument(c.file, L"");
    }
    // A shares the file through the server; B gets a copy of it.
    void Share()
    {
        Use(a_);
        ASSERT_FALSE(IsNullGuid(WriteTaskFile(a_.path, {L"shared"}).id));
        ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
        a_.file = a_.doc->current_file;
        OpenFileInfo& record = a_.doc->file_infos[a_.file];
        record.inet = true;
        record.server = settings_.Descriptor(OwnServerFields(ftp_));
        ASSERT_TRUE(Save(a_));
        std::string bytes;
        ASSERT_TRUE(vt::ReadWholeFile(Utf8FromWide(a_.path), bytes, 1 << 26));
        WriteFile(Utf8FromWide(b_.path), bytes);
        Use(b_);
        ASSERT_TRUE(b_.doc->OnOpenDocument(b_.path));
        b_.file = b_.doc->current_file;
        ASSERT_NE(b_.file, nullptr);
    }
    // The user changes the one task: its name and comment.
    void Edit(Machine& c, const std::wstring& name, int64_t advanceMs)
    {
        Use(c);
        clock_.Advance(advanceMs);
        ASSERT_EQ(c.file->children.size(), 1u);
        CTask* task = c.file->children.front().get();
        c.doc->NoteTaskChange(task);
        task->name = name;
        task->comment = name + L" の説明";
        task->mt = DateValue::Now();
        task->SetDirty();
        ASSERT_TRUE(c.doc->CommitTaskChange());
    }
    static const CTask& Task(const Machine& c) { return *c.file->children.front(); }
};

TEST_P(ConflictingEditsTest, BothMachinesEndWithTheSameVersion)
{
    const EditCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Share());
    ASSERT_EQ(Task(a_).ms, Task(b_).ms) << "both change the same revision";
    ASSERT_NO_FATAL_FAILURE(Edit(a_, L"by a", 1000));
    ASSERT_NO_FATAL_FAILURE(Edit(b_, L"by b", c.apart_ms));
    ASSERT_EQ(Task(a_).ms, Task(b_).ms) << "one revision on both sides";

    host_.boxes.clear();
    ASSERT_TRUE(Save(a_));
    EXPECT_TRUE(host_.boxes.empty()) << "the first to save";
    ASSERT_TRUE(Save(b_));
    // The second to save is told that both changed the task, and which
    // version the merge kept.
    ASSERT_EQ(host_.boxes.size(), 1u);
    const std::wstring told = host_.boxes[0].text;
    host_.boxes.clear();
    EXPECT_NE(told.find(L"・" + Task(b_).name + L"："), std::wstring::npos) << Utf8FromWide(told);
    if (c.later_wins) {
        EXPECT_NE(told.find(L"こちらの変更を残しました"), std::wstring::npos) << Utf8FromWide(told);
    }
    // Whose change went can no longer undo it, and is told so once: B in the
    // same word, A after its next save.
    constexpr wchar_t kStepWent[] = L"元に戻す・やり直しができなくなりました";
    EXPECT_EQ(told.find(kStepWent) != std::wstring::npos,
              told.find(L"ほかの場所の変更を残しました") != std::wstring::npos)
        << Utf8FromWide(told);
    ASSERT_TRUE(Save(a_));
    const bool aLost = Task(a_).name == L"by b";
    ASSERT_EQ(host_.boxes.size(), aLost ? 1u : 0u);
    if (aLost) {
        EXPECT_NE(host_.boxes[0].text.find(kStepWent), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
    }
    host_.boxes.clear();
    ASSERT_TRUE(Save(b_));
    EXPECT_EQ(Task(a_).name, Task(b_).name);
    EXPECT_EQ(Task(a_).comment, Task(b_).comment);
    EXPECT_EQ(Task(a_).id, Task(b_).id);
    if (c.later_wins) {
        EXPECT_EQ(Task(a_).name, L"by b");
    }
    // Later saves change nothing on either side.
    const std::wstring kept = Task(a_).name;
    for (int round = 3; round <= 4; ++round) {
        ASSERT_TRUE(Save(a_)) << round;
        ASSERT_TRUE(Save(b_)) << round;
        EXPECT_EQ(Task(a_).name, kept) << round;
        EXPECT_EQ(Task(b_).name, kept) << round;
    }
    EXPECT_TRUE(host_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Apart, ConflictingEditsTest,
    ::testing::Values(EditCase{"AtOnce", 0, false}, EditCase{"ATenthOfASecond", 100, false},
                      EditCase{"HalfASecond", 500, false}, EditCase{"ASecondAndAHalf", 1500, true},
                      EditCase{"TenSeconds", 10000, true}, EditCase{"ThirtyTwoSeconds", 32000, true}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

} // namespace
