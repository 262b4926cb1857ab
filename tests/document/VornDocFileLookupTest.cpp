#include "document/VornDoc.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

using VornDocFileLookupTest = VornDocTest;

// A file is found by the id its record carries, not by the id of its node.
TEST_F(VornDocFileLookupTest, FindsTheFileWhoseRecordCarriesTheId)
{
    CTask* first = AddFile(L"一", L"/tmp/一.xhc5");
    CTask* second = AddFile(L"二", L"/tmp/二.xhc5");
    Record(first).RenewIds(true);
    Record(second).RenewIds(true);
    AddRecycler();
    EXPECT_EQ(doc_->FindFileByGuid(Record(first).id), first);
    EXPECT_EQ(doc_->FindFileByGuid(Record(second).id), second);
    EXPECT_EQ(doc_->FindFileByGuid(second->id), nullptr);
    OpenFileInfo closed;
    closed.RenewIds(true);
    EXPECT_EQ(doc_->FindFileByGuid(closed.id), nullptr);

    // Two open files with the same id: the first one in the tree.
    Record(second).id = Record(first).id;
    EXPECT_EQ(doc_->FindFileByGuid(Record(first).id), first);
}

} // namespace
