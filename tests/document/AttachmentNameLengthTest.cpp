// An attachment's file name has a length cap: a longer name is refused
// before anything is stored, with a box that says so.
#include "document/AttachmentFiles.h"
#include "document/AttachmentStore.h"
#include "foundation/text/Unicode.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Selects the task up front, because AddAttachmentFile refuses without a box when the selection
// does not allow attaching, and the tests here need the refusal that comes from the name.
class AttachmentNameLengthTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        doc_->SelectTask(task_);
    }
};

TEST_F(AttachmentNameLengthTest, TheCapCountsUtf8Bytes)
{
    // 196 letters and the 4 bytes of ".txt" make exactly 200; the next name has one letter more.
    const std::string ascii200 = std::string(196, 'a') + ".txt";
    const std::string ascii201 = std::string(197, 'a') + ".txt";
    std::string kanaAtCap;
    for (int i = 0; i < 65; ++i)
        kanaAtCap += "あ"; // 3 bytes each
    // 65 * 3 = 195 bytes, and 5 more make 200, in only 70 characters.
    kanaAtCap += "a.txt";
    // 203 bytes but 71 characters: a cap that counted characters would let this name through.
    const std::string kanaOver = "い" + kanaAtCap;
    // Ties the hand-counted names to the constant: if the cap changes, the test stops here instead
    // of checking the wrong border.
    ASSERT_EQ(ascii200.size(), kMaxAttachmentNameBytes);
    ASSERT_EQ(kanaAtCap.size(), kMaxAttachmentNameBytes);
    struct Case {
        const char* name;
        std::string file;
        int code;
    } cases[] = {
        {"at the cap", ascii200, kAttachOk},
        {"one byte over", ascii201, kAttachNameTooLong},
        {"wide characters at the cap", kanaAtCap, kAttachOk},
        {"wide characters over", kanaOver, kAttachNameTooLong},
    };
    for (const Case& c : cases) {
        AttachmentInfo record;
        std::wstring stored;
        EXPECT_EQ(StoreAttachmentFile(task_, Source(c.file, "bytes"), record, nullptr, &stored, nullptr), c.code)
            << c.name;
        if (c.code != kAttachOk) {
            EXPECT_TRUE(stored.empty()) << c.name << ": nothing is stored";
        }
    }
}

TEST_F(AttachmentNameLengthTest, AddingAnOverLongNameSaysWhy)
{
    // 234 bytes: over the cap, yet under the 255 that Linux file systems commonly allow, so the
    // source file itself can be created.
    const std::string name = std::string(230, 'n') + ".txt";
    EXPECT_FALSE(VornApp::AddAttachmentFile(Source(name, "bytes"), false, task_));
    EXPECT_TRUE(task_->attachments.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    const std::wstring& text = host_.boxes[0].text;
    EXPECT_NE(text.find(L"ファイル名の長さ制限"), std::wstring::npos) << Utf8FromWide(text);
    // The box has to give both numbers, the cap and the length of the refused name.
    EXPECT_NE(text.find(L"200バイト"), std::wstring::npos) << Utf8FromWide(text);
    EXPECT_NE(text.find(L"234バイト"), std::wstring::npos) << Utf8FromWide(text);
    // The refusal leaves no entry behind in the attachment folder, not just no record in the task.
    EXPECT_EQ(CountEntries(AttachmentFolder()), 0u);
    // A name within the cap still goes in.
    host_.boxes.clear();
    EXPECT_TRUE(VornApp::AddAttachmentFile(Source("short.txt", "bytes"), false, task_));
    EXPECT_EQ(task_->attachments.size(), 1u);
    EXPECT_TRUE(host_.boxes.empty());
}

} // namespace
