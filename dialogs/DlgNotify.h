// The notice window: a title in a light-blue header band over a read-only
// body of rich or plain text whose web and help links can be clicked. It
// cannot be closed during its first 3000 ms. Links open only parsed http
// and https addresses and pages inside the help folder.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class CRichEditCtrl2;
class CommentLinkHost;
class QPushButton;

class CDlgNotify : public QDialog {
public:
    static constexpr uint32_t kGuardMs = 3000;

    explicit CDlgNotify(QWidget* parent = nullptr);
    ~CDlgNotify() override;

    // Set before the window opens. The rich text (RTF) wins over the plain
    // text when it is not empty.
    std::wstring title;
    std::wstring plain_text;
    std::string rich_text;

    // Where help links look for their pages (default: the help folder beside
    // the program) and what opens links (default: the desktop).
    void SetHelpFolder(const std::wstring& folder) { help_folder_ = folder; }
    void SetLinkHost(CommentLinkHost* host) { link_host_ = host; }

    CRichEditCtrl2* Body() const { return body_; }
    QPushButton* CloseButton() const { return close_; }
    // Follows the link over [start, end) of the body as a click would.
    void FollowLink(int start, int end);

    // Close only once the guard time has passed.
    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter stands for OK.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Initialise();
    bool MayClose() const;

    CRichEditCtrl2* body_ = nullptr;
    QPushButton* close_ = nullptr;
    QFont title_font_;
    QFont body_font_;
    std::wstring help_folder_;
    CommentLinkHost* link_host_ = nullptr;
    bool initialised_ = false;
    uint32_t opened_at_ = 0;
};
