/*
 * Builds the parameter text of an attachment job from a file record, an attachment and a path,
 * then reads it back in two ways: through the general INI parser, and through the reader that the
 * job itself uses. The first test fixes the section names, key names and exact values; the second
 * checks the fields and the remote names derived from them. Both work on strings in memory, so the
 * paths need not exist.
 */
#include "document/AttachmentJobParams.h"

#include "foundation/base/Guid.h"
#include "foundation/settings/IniFile.h"
#include "model/AttachmentInfo.h"
#include "model/OpenFileInfo.h"
#include "sync/AttachmentJobInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The attachment thread reads the text with the same INI engine: every value
// comes back exactly, whatever characters the descriptor and path hold.
TEST(AttachmentJobParams, ValuesReadBackExactly)
{
    OpenFileInfo record;
    record.RenewIds(true);
    record.path = L"/home/u/計画.xhc5";
    // Line breaks, a tab, the equals sign, the semicolon and the backslash all mean something in
    // INI text, so the writer has to escape them for the value to survive.
    record.server = L"line1\nline2\t=;\\end\r";
    AttachmentInfo attachment;
    attachment.InitNew();
    attachment.name = L"a.txt";
    // The largest value is 19 * 13 = 247, so the bytes spread over the range without wrapping.
    for (int i = 0; i < 20; ++i)
        attachment.hash[i] = static_cast<uint8_t>(i * 13);
    const std::wstring path = L"/home/u/計画(attachment)/x=y;z/a.txt";

    app::winifile ini;
    ini.Parse(BuildAttachmentJobParams(record, attachment, path));
    std::vector<std::wstring> sections;
    ini.EnumSections(sections);
    // Compares the whole list, so an added, missing or reordered section fails too.
    EXPECT_EQ(sections, (std::vector<std::wstring>{L"ftp", L"original", L"owner"}));
    EXPECT_EQ(ini.GetString(L"ftp", L"params"), record.server);
    EXPECT_EQ(ini.GetString(L"original", L"guid"), GuidToWString(attachment.id));
    EXPECT_EQ(ini.GetString(L"original", L"path"), path);
    EXPECT_EQ(ini.GetString(L"original", L"key"), GuidToWString(GuidFromBytes(attachment.key)));
    uint8_t hash[20] = {};
    // Goes in as the room in the buffer. The buffer starts zeroed, so the comparison below fails
    // if nothing was read.
    size_t count = sizeof hash;
    ini.GetHex(L"original", L"hash", hash, &count);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(std::memcmp(hash, attachment.hash, 20), 0);
    EXPECT_EQ(ini.GetString(L"owner", L"fileid"), record.GetAttachmentFolder());
    FileKey key0;
    FileKey key1;
    // Asserted, because comparing keys that did not parse would say nothing.
    ASSERT_TRUE(key0.FromText(ini.GetString(L"owner", L"key0")));
    ASSERT_TRUE(key1.FromText(ini.GetString(L"owner", L"key1")));
    EXPECT_EQ(key0, record.key0);
    EXPECT_EQ(key1, record.key1);
}

// The attachment thread's reader (sync/AttachmentJobInput.h) reads what the
// document writes.
TEST(AttachmentJobInput, ReadsWhatTheDocumentWrites)
{
    OpenFileInfo record;
    record.path = L"/home/u/plan.xhc5";
    record.server = L"ZGVzY3JpcHRvcg==";
    record.key0.Generate();
    record.key1.Generate();
    AttachmentInfo attachment;
    attachment.InitNew();
    attachment.name = L"a.txt";
    for (int i = 0; i < 20; ++i)
        attachment.hash[i] = static_cast<uint8_t>(i + 100);
    const std::wstring idText = GuidToWString(attachment.id);
    const std::wstring text =
        BuildAttachmentJobParams(record, attachment, L"/home/u/plan(attachment)/" + idText + L"/a.txt");

    AttachmentJobInput in;
    in.Parse(text);
    EXPECT_EQ(in.guid, idText);
    EXPECT_EQ(in.path, L"/home/u/plan(attachment)/" + idText + L"/a.txt");
    EXPECT_EQ(in.descriptor, record.server);
    EXPECT_EQ(in.file_id, record.GetAttachmentFolder());
    // The base name joins the attachment folder's name and the attachment id with a hyphen; the
    // remote name only adds the suffix.
    EXPECT_EQ(in.BaseName(), record.GetAttachmentFolder() + L"-" + idText);
    EXPECT_EQ(in.RemoteName(), in.BaseName() + L".bin");
    EXPECT_EQ(in.keys.key_text, GuidToWString(GuidFromBytes(attachment.key)));
    // 32 hex digits and 4 hyphens, so the text has no braces.
    EXPECT_EQ(in.keys.key_text.size(), 36u);
    EXPECT_TRUE(in.keys.key0 == record.key0);
    EXPECT_TRUE(in.keys.key1 == record.key1);
    EXPECT_EQ(std::memcmp(in.keys.digest, attachment.hash, 20), 0);
    EXPECT_TRUE(in.HasSafeNames());
}

} // namespace
