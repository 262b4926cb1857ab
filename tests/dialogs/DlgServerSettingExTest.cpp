// The sync service settings dialog on a document's file record: its
// controls, the FTP and QR dialogs it opens, and the descriptor it writes
// used by a real transfer whose server the loopback HTTPS connection query
// names.
#include "dialogs/DlgServerSettingEx.h"

#include "sync/TaskFtpFile.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Forty characters: six letters that stay readable in the masked display, then 34 digits that are
// shown as asterisks.
const std::wstring kCode40 = L"AbCdEf0123456789012345678901234567890123";

class DlgServerSettingExTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"plan.xhc5", settings_.wfile("plan.xhc5"));
        Record(file_).RenewIds(true);
        Record(file_).name = L"plan.xhc5";
        task_ = AddTask(file_, L"報告");
        // The dialog gets only the document, so it finds the file to edit through the selected
        // task.
        doc_->SelectTask(task_);
    }
    std::wstring Descriptor(const DescriptorFields& fields) { return service_.Descriptor(fields); }
    // The reverse of Descriptor(): deciphers the stored text with the same settings' key and
    // splits it into its fields, so tests can check single values by index.
    std::vector<std::wstring> Read(const std::wstring& text)
    {
        return DecipherFieldLine(text, service_.DescriptorKey());
    }
    // Fields of a descriptor that uses the sync service. The passive and FTPS fields are emptied
    // explicitly because they belong to an FTP server of one's own. A mobile value of "1" means
    // that smartphone use is on.
    static DescriptorFields Service(const std::wstring& code, const std::wstring& mobile = L"")
    {
        DescriptorFields fields;
        fields.passive = L"";
        fields.ftps = L"";
        fields.service = L"A";
        fields.connection_id = code;
        fields.mobile = mobile;
        return fields;
    }
    // Clicks near the left edge and not in the middle, since a check box reacts only on its box
    // and label, and the middle of a wide one can lie outside them.
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4)); }

    ScopedServiceSettings service_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};

} // namespace

TEST_F(DlgServerSettingExTest, OpensWithTheMaskAndTheControlsOfTheRecord)
{
    Record(file_).inet = true;
    Record(file_).server = Descriptor(Service(kCode40));
    CDlgServerSettingEx dialog(doc_.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("plan.xhc5 - Vornコネクト設定"));
    EXPECT_TRUE(dialog.SyncCheck()->isChecked());
    EXPECT_FALSE(dialog.OwnServerCheck()->isChecked());
    // 6 readable characters and 34 asterisks make up the 40 of the code, so its length can still
    // be seen.
    EXPECT_EQ(dialog.CodeEdit()->text(), QStringLiteral("AbCdEf") + QString(34, QLatin1Char('*')));
    EXPECT_TRUE(dialog.CodeEdit()->isEnabled());
    EXPECT_TRUE(dialog.MobileCheck()->isEnabled());
    // The code is long enough, but connecting a phone also needs the smartphone box, which is off
    // in this record. The next click turns it on.
    EXPECT_FALSE(dialog.ConnectButton()->isEnabled());
    EXPECT_FALSE(dialog.FtpButton()->isEnabled());
    Click(dialog.MobileCheck());
    EXPECT_TRUE(dialog.ConnectButton()->isEnabled());
    // The own server: the code's controls go, the FTP button comes.
    Click(dialog.OwnServerCheck());
    EXPECT_FALSE(dialog.CodeEdit()->isEnabled());
    EXPECT_FALSE(dialog.MobileCheck()->isEnabled());
    EXPECT_FALSE(dialog.ConnectButton()->isEnabled());
    EXPECT_TRUE(dialog.FtpButton()->isEnabled());
    // Sync off: everything but the sync box.
    Click(dialog.SyncCheck());
    // The element type is written out because the controls have different classes and no common
    // type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.CodeEdit(), dialog.NewButton(), dialog.MobileCheck(),
                                                     dialog.ConnectButton(), dialog.OwnServerCheck(),
                                                     dialog.FtpButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dialog.SyncCheck()->isEnabled());
}

TEST_F(DlgServerSettingExTest, TypingTheThirtySecondCharacterEnablesTheSmartphoneBox)
{
    Record(file_).inet = true;
    // The record says smartphone use is on, but a code of five characters is too short for it, so
    // the box starts disabled. So short a code is shown without a mask.
    Record(file_).server = Descriptor(Service(L"abcde", L"1"));
    CDlgServerSettingEx dialog(doc_.get());
    dialog.show();
    EXPECT_EQ(dialog.CodeEdit()->text(), QStringLiteral("abcde"));
    EXPECT_FALSE(dialog.MobileCheck()->isEnabled());
    // 5 + 26 = 31 characters, one fewer than needed. The "y" that follows makes 32 and enables the
    // box.
    QTest::keyClicks(dialog.CodeEdit(), QString(26, QLatin1Char('x')));
    EXPECT_FALSE(dialog.MobileCheck()->isEnabled());
    QTest::keyClicks(dialog.CodeEdit(), QStringLiteral("y"));
    EXPECT_TRUE(dialog.MobileCheck()->isEnabled());
    // Available without another click, because the smartphone mark from the record was kept while
    // the box was disabled.
    EXPECT_TRUE(dialog.ConnectButton()->isEnabled());
    // Back to 31 characters: the limit works in both directions.
    QTest::keyClick(dialog.CodeEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog.MobileCheck()->isEnabled());
    EXPECT_FALSE(dialog.ConnectButton()->isEnabled());
}

TEST_F(DlgServerSettingExTest, InvalidSettingsShowTheMessageAndWriteNothing)
{
    struct Case {
        const char* name;
        DescriptorFields fields;
        bool own;
    } cases[] = {
        {"service, code emptied", Service(kCode40), false},
        {"own server without host", Service(kCode40), true},
    };
    for (const Case& c : cases) {
        // The host is shared by both rounds, so boxes from the first would spoil the count in the
        // second.
        host_.boxes.clear();
        Record(file_).inet = true;
        Record(file_).server = Descriptor(c.fields);
        const std::wstring before = Record(file_).server;
        CDlgServerSettingEx dialog(doc_.get());
        dialog.show();
        if (c.own)
            Click(dialog.OwnServerCheck());
        else
            dialog.CodeEdit()->clear();
        Click(dialog.OkButton());
        // A refused OK keeps the dialog open so that the entry can be corrected.
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        ASSERT_EQ(host_.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host_.boxes[0].text, L"ネット同期の設定が正しくありません。") << c.name;
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::Ok) << c.name;
        EXPECT_EQ(Record(file_).server, before) << c.name;
        EXPECT_FALSE(dialog.Changed()) << c.name;
    }
}

TEST_F(DlgServerSettingExTest, OkWritesTheRecordOnlyWhenSomethingChanged)
{
    Record(file_).inet = true;
    Record(file_).server = Descriptor(Service(kCode40, L"1"));
    const std::wstring before = Record(file_).server;
    {
        CDlgServerSettingEx dialog(doc_.get());
        dialog.show();
        Click(dialog.OkButton());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.Changed());
        // Compared as stored text: without a change the descriptor must not even be written again
        // with the same content.
        EXPECT_EQ(Record(file_).server, before);
    }
    {
        CDlgServerSettingEx dialog(doc_.get());
        dialog.show();
        // Only the sync box changes, which is enough for the record to be written.
        Click(dialog.SyncCheck());
        Click(dialog.OkButton());
        EXPECT_TRUE(dialog.Changed());
        EXPECT_FALSE(Record(file_).inet);
        // The stored code stays behind the untouched mask.
        EXPECT_EQ(Read(Record(file_).server)[9], kCode40);
    }
}

TEST_F(DlgServerSettingExTest, ReadOnlyFileOpensWithoutARecord)
{
    doc_->file_infos[file_].writable = false;
    Record(file_).server = Descriptor(Service(kCode40));
    // Makes sure that the file really counts as read-only. Otherwise the checks below would test
    // something else.
    ASSERT_TRUE(doc_->IsTaskReadOnly(file_));
    const std::wstring before = Record(file_).server;
    CDlgServerSettingEx dialog(doc_.get());
    dialog.show();
    EXPECT_EQ(dialog.Record(), nullptr);
    // The file has a code, but without a record the dialog shows none of it, and OK has nothing to
    // write to.
    EXPECT_TRUE(dialog.CodeEdit()->text().isEmpty());
    Click(dialog.OkButton());
    EXPECT_FALSE(dialog.Changed());
    EXPECT_EQ(Record(file_).server, before);
}

TEST_F(DlgServerSettingExTest, FtpButtonEditsTheWorkingDescriptor)
{
    Record(file_).inet = true;
    Record(file_).server = Descriptor(Service(kCode40, L"1"));
    CDlgServerSettingEx dialog(doc_.get());
    std::vector<std::wstring> seen;
    std::wstring prefix;
    // Takes the place of the FTP dialog: it notes what it was given and returns a descriptor as if
    // the user had filled in a server. The text and title it receives are kept in variables that
    // outlive the call.
    dialog.SetFtpOpener([&](QWidget*, const std::wstring& descriptor, const std::wstring& title) {
        seen = Read(descriptor);
        prefix = title;
        DescriptorFields ftp;
        ftp.host = L"ftp.example.jp";
        ftp.user = L"u";
        ftp.password = L"p";
        ftp.port = L"21";
        ftp.ftps = L"";
        return std::optional<std::wstring>(Descriptor(ftp));
    });
    dialog.show();
    // Choosing the own server comes first, because it enables the FTP button and changes the
    // service field from "A" to "F" in the descriptor that is passed on.
    Click(dialog.OwnServerCheck());
    Click(dialog.FtpButton());
    EXPECT_EQ(prefix, L"plan.xhc5");
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen[8], L"F");
    // The access code travels along even though its edit is now disabled, so going back to the
    // service does not lose it.
    EXPECT_EQ(seen[9], kCode40);
    Click(dialog.OkButton());
    ASSERT_TRUE(dialog.Changed());
    // The result joins two sources: the server values come from the opener's answer, while the
    // service letter, the access code and the smartphone mark in fields 8 to 10 stay as the dialog
    // had them. The opener's descriptor carried neither the code nor the mark.
    EXPECT_EQ(Read(Record(file_).server), (std::vector<std::wstring>{L"", L"ftp.example.jp", L"u", L"p", L"21", L"",
                                                                      L"1", L"", L"F", kCode40, L"1", L""}));
}

TEST_F(DlgServerSettingExTest, ConnectButtonHandsTheConnectionTextToTheQrCode)
{
    Record(file_).inet = true;
    Record(file_).server = Descriptor(Service(kCode40, L"1"));
    CDlgServerSettingEx dialog(doc_.get());
    std::vector<std::wstring> texts;
    dialog.SetQrOpener([&](QWidget*, const std::wstring& text) { texts.push_back(text); });
    dialog.show();
    ASSERT_TRUE(dialog.ConnectButton()->isEnabled());
    Click(dialog.ConnectButton());
    ASSERT_EQ(texts.size(), 1u);
    // Code, file id and key text are joined by "@". The code must be the real one and not the
    // masked text shown in the edit.
    EXPECT_EQ(texts[0], kCode40 + L"@" + GuidToWString(Record(file_).id) + L"@" + Record(file_).GetKeyText());
    // 40 for the code, 36 for the id, 86 for the key text and two separators: 164 characters in
    // all.
    EXPECT_EQ(texts[0].size(), 40u + 1 + 36 + 1 + 86);
}

TEST_F(DlgServerSettingExTest, SignUpAsksFirstAndOpensOnlyOnYes)
{
    RecordingUrlHandler handler;
    CDlgServerSettingEx dialog(doc_.get());
    dialog.show();
    // Sync is off in this record, and the sign-up button works only once it is switched on.
    Click(dialog.SyncCheck());
    host_.answer = MsgAnswer::No;
    Click(dialog.NewButton());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Professional - Vornコネクト");
    EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(host_.boxes[0].text, L"標準ブラウザで利用登録フォームを表示します。\n" + ServiceSignUpAddress());
    EXPECT_TRUE(handler.opened.isEmpty());
    host_.answer = MsgAnswer::Yes;
    Click(dialog.NewButton());
    // The button was pressed twice but one address was opened, so the first answer, No, opened
    // nothing.
    ASSERT_EQ(handler.opened.size(), 1);
    EXPECT_TRUE(handler.opened[0].toString().endsWith(QStringLiteral("/app/v005010004004")));
}

// ---- the written descriptor against the loopback servers ---------------------------

namespace {

// Adds what a real transfer needs: a profile, a temporary folder for one-time files and a worker.
// The dialog's output is then used for an upload instead of only being compared as text.
class DlgServerSettingExTransferTest : public DlgServerSettingExTest {
protected:
    // Proxy variables are overridden in both spellings so that a proxy set on the machine cannot
    // draw the loopback connections away from the test servers.
    DlgServerSettingExTransferTest()
        : proxy_("https_proxy", std::nullopt), proxyUpper_("HTTPS_PROXY", std::nullopt),
          allProxy_("all_proxy", std::nullopt), allProxyUpper_("ALL_PROXY", std::nullopt), model_scope_(profile_)
    {
        folders::SetOneTimeFolder(WidePath(once_.file("OneTime")) + L"/");
    }

    EnvOverride proxy_, proxyUpper_, allProxy_, allProxyUpper_;
    // Declared before model_scope_, which takes a reference to it in the constructor.
    ProfileModelHost profile_;
    ScopedModelHost model_scope_;
    TempDir once_;
    TestWorker worker_;
};

} // namespace

TEST_F(DlgServerSettingExTransferTest, TypedAccessCodeReachesTheServerTheServiceNames)
{
    ASSERT_TRUE(worker_.started());
    HttpsTestServer https;
    ASSERT_TRUE(https.Start(ScopedServiceSettings::kUser, ScopedServiceSettings::kPassword)) << https.error();
    // Made after the HTTPS server has started, since the settings are built from that running
    // server. It is this local object, not only the fixture's service_, that leads the connection
    // query there.
    ScopedServiceSettings service(https);
    FtpTestServer ftp;
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    ASSERT_TRUE(ftp.Start(options)) << ftp.error();
    // Ties the access code to the FTP server: a query with this code is answered with that
    // server's connection data, so the typed code is the only link between dialog and upload.
    https.SetReply("conn-typed-7", ServiceReplyFor(ftp));

    CDlgServerSettingEx dialog(doc_.get());
    dialog.show();
    // Sync has to be on before typing, because the code edit is disabled without it.
    Click(dialog.SyncCheck());
    // This code has 12 characters. The limit of 32 applies to smartphone use only, so OK must
    // accept it.
    QTest::keyClicks(dialog.CodeEdit(), QStringLiteral("conn-typed-7"));
    Click(dialog.OkButton());
    ASSERT_TRUE(dialog.Changed());
    EXPECT_TRUE(Record(file_).inet);

    // Uploads a four-byte document under a copy of the file's record. The descriptor is passed in,
    // so the same steps serve for the known and the unknown code.
    auto upload = [this](const std::wstring& descriptor) {
        CTaskFtpFile up;
        up.file_info = Record(file_);
        up.file_info.server = descriptor;
        up.content = vt::buffer();
        up.content.write(reinterpret_cast<const uint8_t*>("<x/>"), 4);
        return up.Upload(nullptr, worker_.get());
    };
    EXPECT_TRUE(upload(Record(file_).server));
    // The success value alone would not prove where the data went, so the file is looked up in the
    // FTP server's own folder. Its name is the record's attachment folder with ".dat" added.
    EXPECT_TRUE(Exists(ftp.file(Utf8FromWide(Record(file_).GetAttachmentFolder()) + ".dat")));

    // A code the service does not know gives no connection.
    GetConnectInfoCache().Clear();
    CDlgServerSettingEx other(doc_.get());
    other.show();
    // Replaces the whole text, since the edit already shows the code stored by the first dialog.
    other.CodeEdit()->setText(QStringLiteral("conn-unknown"));
    Click(other.OkButton());
    // The dialog does not ask the service whether a code exists. An unknown one is stored like any
    // other, and the failure appears only at the upload.
    ASSERT_TRUE(other.Changed());
    EXPECT_FALSE(upload(Record(file_).server));
}
