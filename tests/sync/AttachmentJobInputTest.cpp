// Reading an attachment job's parameter text (the form the document writes,
// see document/AttachmentJobParams.h; that the two agree is tested with the
// document), and the names check that keeps downloads inside the attachment
// folder.
#include "sync/AttachmentJobInput.h"

#include "foundation/base/Guid.h"
#include "foundation/settings/IniFile.h"
#include "model/AttachmentInfo.h"
#include "model/OpenFileInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The parameter text of the job: the sections and keys AttachmentJobInput
// reads, in the INI form.
std::wstring WriteParams(const OpenFileInfo& record, const AttachmentInfo& attachment, const std::wstring& storedPath)
{
    app::winifile ini;
    ini.Set(L"ftp", L"params", record.server);
    ini.Set(L"original", L"guid", GuidToWString(attachment.id));
    // sizeof gives the full length here because hash is an array member; with a pointer it would
    // give the pointer's size.
    ini.SetHex(L"original", L"hash", attachment.hash, sizeof attachment.hash);
    // The attachment's key is raw bytes, written as the text of a GUID. The reading test expects
    // it back in the 36 character form of GuidToWString.
    ini.Set(L"original", L"key", GuidToNewWString(GuidFromBytes(attachment.key)));
    ini.Set(L"original", L"path", storedPath);
    ini.Set(L"owner", L"fileid", record.GetAttachmentFolder());
    ini.Set(L"owner", L"key0", record.key0.ToText());
    ini.Set(L"owner", L"key1", record.key1.ToText());
    std::wstring text;
    ini.Serialize(text);
    return text;
}

// One complete job: a record, an attachment and the text made from both, kept together so that a
// test can compare what was parsed with its source.
struct Params {
    OpenFileInfo record;
    AttachmentInfo attachment;
    std::wstring text;
    std::wstring idText;

    explicit Params(const std::wstring& stored = L"")
    {
        record.path = L"/home/u/plan.xhc5";
        record.server = L"ZGVzY3JpcHRvcg==";
        record.key0.Generate();
        record.key1.Generate();
        attachment.InitNew();
        attachment.name = L"a.txt";
        // The values 100 to 119 are all different and none is zero, so a digest that was not read,
        // or read out of order, shows.
        for (int i = 0; i < 20; ++i)
            attachment.hash[i] = static_cast<uint8_t>(i + 100);
        // Must come after InitNew and before the text is built, as the default path contains the
        // id.
        idText = GuidToWString(attachment.id);
        // An empty argument selects the regular path, with the file directly in a folder named by
        // the attachment's id.
        text = WriteParams(record, attachment,
                           stored.empty() ? L"/home/u/plan(attachment)/" + idText + L"/a.txt" : stored);
    }
};

TEST(AttachmentJobInput, ReadsTheParameterText)
{
    Params p;
    AttachmentJobInput in;
    in.Parse(p.text);
    EXPECT_EQ(in.guid, p.idText);
    EXPECT_EQ(in.path, L"/home/u/plan(attachment)/" + p.idText + L"/a.txt");
    EXPECT_EQ(in.descriptor, p.record.server);
    EXPECT_EQ(in.file_id, p.record.GetAttachmentFolder());
    // The base name joins the file id and the attachment id with a hyphen, and the remote name
    // adds the extension to it.
    EXPECT_EQ(in.BaseName(), p.record.GetAttachmentFolder() + L"-" + p.idText);
    EXPECT_EQ(in.RemoteName(), in.BaseName() + L".bin");
    EXPECT_EQ(in.keys.key_text, GuidToWString(GuidFromBytes(p.attachment.key)));
    EXPECT_EQ(in.keys.key_text.size(), 36u);
    EXPECT_TRUE(in.keys.key0 == p.record.key0);
    EXPECT_TRUE(in.keys.key1 == p.record.key1);
    EXPECT_EQ(std::memcmp(in.keys.digest, p.attachment.hash, 20), 0);
    EXPECT_TRUE(in.HasSafeNames());
}

TEST(AttachmentJobInput, MissingOrMalformedEntriesReadAsEmptyOrZero)
{
    AttachmentJobInput in;
    // Covers both ways to fail: key0 is present but malformed, while key1, the path, the
    // descriptor and the digest are absent.
    in.Parse(L"[owner]\r\nkey0=short\r\n[original]\r\nguid=x\r\n");
    EXPECT_TRUE(in.keys.key0.IsZero());
    EXPECT_TRUE(in.keys.key1.IsZero());
    EXPECT_TRUE(in.path.empty());
    EXPECT_TRUE(in.descriptor.empty());
    for (uint8_t b : in.keys.digest)
        EXPECT_EQ(b, 0);
    EXPECT_FALSE(in.HasSafeNames());
}

TEST(AttachmentJobInput, PathsThatLeaveTheAttachmentFolderAreRefused)
{
    Params p;
    const std::wstring folder = L"/home/u/plan(attachment)/";
    struct Case {
        std::wstring path;
        bool safe;
    };
    // Only the first row is accepted: an absolute path whose last folder is the attachment's id,
    // followed by a plain file name. The row with "../" before the id shows that correct last two
    // parts are not enough.
    const Case cases[] = {
        {folder + p.idText + L"/a.txt", true},
        {folder + p.idText + L"/..", false},
        {folder + p.idText + L"/.", false},
        {folder + p.idText + L"/", false},
        {folder + p.idText + L"/../../../etc/passwd", false},
        {folder + L"../" + p.idText + L"/a.txt", false},
        {folder + L"00000000-0000-0000-0000-000000000000/a.txt", false},
        {folder + L"other/a.txt", false},
        {L"relative/" + p.idText + L"/a.txt", false},
        {L"/" + p.idText + L"/a.txt", false},
        {folder + p.idText + L"/a\nb", false},
        {folder + p.idText + L"/a\\b", false},
    };
    for (const Case& c : cases) {
        Params q(c.path);
        AttachmentJobInput in;
        in.Parse(q.text);
        // The paths in the table carry the id of p, but q has an attachment of its own, so the
        // parsed id is replaced to match them.
        in.guid = p.idText;
        EXPECT_EQ(in.HasSafeNames(), c.safe) << std::string(c.path.begin(), c.path.end());
    }
    AttachmentJobInput in;
    in.Parse(p.text);
    // Everything else comes from p's regular text, so the refusal is due to this value alone; the
    // base name would begin with "../x-".
    in.file_id = L"../x";
    EXPECT_FALSE(in.HasSafeNames()) << "the base name names files in the temporary folder";
}

} // namespace
