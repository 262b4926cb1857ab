// The FTP settings dialog on its widgets, and the descriptor it writes used
// by a real transfer against the loopback FTP and FTPS servers.
#include "dialogs/DlgServerSetting.h"

#include "foundation/app/UiServices.h"
#include "sync/ServerDescriptor.h"
#include "sync/TaskFtpFile.h"
#include "tests/sync/ServerCopySupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Fixture for the dialog tests. Members are built in declaration order, so ui_ exists before
// ui_scope_ installs it, and the scope ends before ui_ is destroyed. Message boxes raised by a
// dialog then land in ui_.boxes, where a test can count and read them, and settings_ supplies the
// key that Read needs.
class DlgServerSettingTest : public ::testing::Test {
protected:
    DlgServerSettingTest() : ui_scope_(ui_) {}

    // Types the values into the dialog's controls as a user would.
    static void Type(CDlgServerSetting& dialog, const std::wstring& host, const std::wstring& user,
                     const std::wstring& password, const std::wstring& folder, const std::wstring& port, bool passive,
                     bool ftps)
    {
        // Selecting everything and pressing Delete first makes the text replace what the dialog
        // filled in. Without it, "2121" typed into the port field would join the "21" already
        // shown there.
        auto type = [](QLineEdit* edit, const std::wstring& text) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            const QString typed = QString::fromStdWString(text);
            // QTest types Latin-1 keys only; other text arrives as an input
            // method would leave it.
            bool latin = true;
            // One character at 0x80 or above sends the whole text through insert, as with 花子. An
            // empty text stays on the keyClicks path, which then presses nothing and leaves the
            // field empty.
            for (QChar c : typed)
                latin = latin && c.unicode() < 0x80;
            if (latin)
                QTest::keyClicks(edit, typed);
            else
                edit->insert(typed);
        };
        type(dialog.HostEdit(), host);
        type(dialog.UserEdit(), user);
        type(dialog.PasswordEdit(), password);
        type(dialog.FolderEdit(), folder);
        type(dialog.PortEdit(), port);
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        // The point near the left corner lies on the check box itself, while the default centre of
        // a wide widget may miss it.
        if (dialog.PassiveCheck()->isChecked() != passive)
            QTest::mouseClick(dialog.PassiveCheck(), Qt::LeftButton, {}, QPoint(4, 4));
        if (dialog.FtpsCheck()->isChecked() != ftps)
            QTest::mouseClick(dialog.FtpsCheck(), Qt::LeftButton, {}, QPoint(4, 4));
    }

    std::vector<std::wstring> Read(const std::wstring& descriptor) const
    {
        // Splits the deciphered descriptor into its fields, which the tests then address by
        // position: 3 is the password and 5 the folder.
        return DecipherFieldLine(descriptor, settings_.DescriptorKey());
    }

    ScopedServiceSettings settings_;
    FakeUiServices ui_;
    ScopedUiServices ui_scope_;
};

} // namespace

TEST_F(DlgServerSettingTest, EveryFieldRoundTripsThroughTheDescriptor)
{
    CDlgServerSetting dialog;
    // An empty descriptor leaves the defaults that are checked below: port 21, passive mode on.
    dialog.SetDescriptor(L"");
    dialog.SetTitlePrefix(L"plan.xhc5");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("plan.xhc5 - FTP設定"));
    EXPECT_EQ(dialog.PortEdit()->text(), QStringLiteral("21"));
    EXPECT_TRUE(dialog.PassiveCheck()->isChecked());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    // The password holds a comma and a quote, which must survive being written into a line of
    // fields. Passive and FTPS both differ from what the test later expects of a plain default, so
    // "0" and "SSL/TLS" must appear.
    Type(dialog, L"ftp.example.jp", L"花子", L"s3cret,\"x", L"予定/2024", L"2121", false, true);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(ui_.boxes.empty());
    // The order differs from that of Type: an empty first field, then host, user, password, port,
    // folder, passive and the encryption name. The port precedes the folder here.
    EXPECT_EQ(Read(dialog.Descriptor()), (std::vector<std::wstring>{L"", L"ftp.example.jp", L"花子", L"s3cret,\"x",
                                                                   L"2121", L"予定/2024", L"0", L"SSL/TLS", L"", L"",
                                                                   L"", L""}));

    // Opened again: every control shows its field, the password only as a mask.
    CDlgServerSetting again;
    again.SetDescriptor(dialog.Descriptor());
    again.show();
    EXPECT_EQ(again.HostEdit()->text(), QStringLiteral("ftp.example.jp"));
    EXPECT_EQ(again.UserEdit()->text(), QStringLiteral("花子"));
    // The mask has one star for each character of the stored password: s3cret,"x has nine.
    EXPECT_EQ(again.PasswordEdit()->text(), QStringLiteral("*********"));
    EXPECT_EQ(again.FolderEdit()->text(), QStringLiteral("予定/2024"));
    EXPECT_EQ(again.PortEdit()->text(), QStringLiteral("2121"));
    EXPECT_FALSE(again.PassiveCheck()->isChecked());
    EXPECT_TRUE(again.FtpsCheck()->isChecked());
    QTest::mouseClick(again.OkButton(), Qt::LeftButton);
    // An untouched mask stands for the stored password. Were the nine stars taken as typed text,
    // the two descriptors would differ.
    EXPECT_EQ(again.Descriptor(), dialog.Descriptor());
}

TEST_F(DlgServerSettingTest, RefusedValuesKeepTheDialogOpenWithAMessage)
{
    // This list starts at the host, so the password is its third entry, yet it is field 3 counted
    // from zero when Read returns it, after the empty first field.
    const std::wstring stored =
        settings_.Descriptor({L"h", L"u", L"pw", L"21", L"", L"1", L"", L"", L"", L""});
    CDlgServerSetting dialog;
    dialog.SetDescriptor(stored);
    dialog.show();
    // Two fields are wrong at once here, the folder by its accented letter and the password by its
    // length of 81, one over the limit of 80. A press of OK reports one problem, and the password
    // comes first.
    dialog.FolderEdit()->setText(QStringLiteral("caf\u00e9"));
    dialog.PasswordEdit()->setText(QString(81, QLatin1Char('x')));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // A refused OK must not write part of the new values, so the descriptor is still the one set
    // at the start.
    EXPECT_EQ(dialog.Descriptor(), stored);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(L"パスワード"), std::wstring::npos);
    EXPECT_NE(ui_.boxes[0].text.find(L"80"), std::wstring::npos);
    // The mask of "pw" is two stars, so three count as a typed password. It is short enough to
    // pass, and the check moves on to the folder.
    dialog.PasswordEdit()->setText(QStringLiteral("***"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_NE(ui_.boxes[1].text.find(L"ホストフォルダ"), std::wstring::npos);
    EXPECT_TRUE(dialog.isVisible());
    // The password is never in a message.
    for (const FakeUiServices::Box& box : ui_.boxes)
        EXPECT_EQ(box.text.find(L"pw"), std::wstring::npos);
    dialog.FolderEdit()->setText(QStringLiteral("cafe"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Read(dialog.Descriptor())[5], L"cafe");
    // "***" is not the mask of "pw": it is the new password.
    EXPECT_EQ(Read(dialog.Descriptor())[3], L"***");
}

TEST_F(DlgServerSettingTest, CancelLeavesTheDescriptor)
{
    const std::wstring stored = settings_.Descriptor({L"h", L"u", L"pw", L"21", L"", L"1", L"", L"A", L"c", L"1"});
    CDlgServerSetting dialog;
    dialog.SetDescriptor(stored);
    dialog.show();
    dialog.HostEdit()->setText(QStringLiteral("other"));
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Descriptor(), stored);
}

// ---- the written descriptor against the loopback servers ---------------------------

namespace {

// Adds what an upload needs: a model host, a temporary folder and a worker. The host scope takes
// profile_, which is declared before it and so is already built.
class DlgServerSettingTransferTest : public DlgServerSettingTest {
protected:
    DlgServerSettingTransferTest() : host_scope_(profile_)
    {
        // The folder setting outlives a single test, so the destructor calls Reset. Its body runs
        // before the members are destroyed, which means the setting is dropped while once_ still
        // exists.
        folders::SetOneTimeFolder(WidePath(once_.file("OneTime")) + L"/");
    }
    ~DlgServerSettingTransferTest() override { folders::Reset(); }

    // The descriptor the dialog writes for the server with this password.
    std::wstring DescriptorFor(const FtpTestServer& server, const std::wstring& password)
    {
        CDlgServerSetting dialog;
        dialog.SetDescriptor(L"");
        dialog.show();
        Type(dialog, L"127.0.0.1", WideFromUtf8(server.user()), password, L"", std::to_wstring(server.port()), true,
             server.tls());
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can't be used in a
        // function that returns a value.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.Descriptor();
    }
    // Uploads a small task file with the descriptor; true on success.
    bool Upload(const std::wstring& descriptor)
    {
        std::unique_ptr<CTaskFile> source = MakeTaskFile({L"one"}, L"/home/u/plan.xhc5");
        vt::buffer bytes;
        EXPECT_TRUE(source->Serialize(bytes));
        CTaskFtpFile up;
        up.file_info = source->file_info;
        // The server is set after file_info is copied, since the copy would overwrite it.
        up.file_info.server = descriptor;
        up.content = bytes;
        return up.Upload(nullptr, worker_.get());
    }

    ProfileModelHost profile_;
    ScopedModelHost host_scope_;
    TempDir once_;
    TestWorker worker_;
};

} // namespace

TEST_F(DlgServerSettingTransferTest, GoodPasswordConnectsAndAWrongOneDoesNot)
{
    ASSERT_TRUE(worker_.started());
    for (FtpTestServer::Tls tls : {FtpTestServer::Tls::None, FtpTestServer::Tls::Trusted}) {
        const char* name = tls == FtpTestServer::Tls::None ? "FTP" : "FTPS";
        FtpTestServer server;
        FtpTestServer::Options options;
        options.tls = tls;
        ASSERT_TRUE(server.Start(options)) << server.error();
        // The right password goes first on the same server, so the failure that follows can be put
        // down to the password and not to the connection or the encryption mode.
        EXPECT_TRUE(Upload(DescriptorFor(server, WideFromUtf8(server.password())))) << name;
        EXPECT_FALSE(Upload(DescriptorFor(server, L"not-the-password"))) << name;
    }
}
