#include "shell/frame/AboutDlg.h"

#include "shell/frame/Credits.h"
#include "shell/frame/FontFitting.h"
#include "shell/frame/TitleImage.h"

#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr QSize kBoxSize(480, 200);

} // namespace

std::wstring GetVersionString(const std::wstring& key)
{
    // The program's version information, as its installer and the box read it.
    if (key == L"FileVersion" || key == L"ProductVersion")
        return kFileVersionText;
    if (key == L"ProductName")
        return kProductName;
    if (key == L"CompanyName")
        return L"Kestrovia Co., Ltd.";
    if (key == L"LegalCopyright")
        return CopyrightNotice().toStdWString();
    return {};
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    Initialise();
}

void CAboutDlg::AddLine(const std::wstring& label, const std::wstring& value)
{
    // The text goes into the first cell and the others stay empty, so column_count must be at
    // least 1 here.
    std::vector<std::wstring> row(list_.column_count);
    row[0] = label + (label.empty() ? L"" : L": ") + value;
    list_.rows.push_back(std::move(row));
}

void CAboutDlg::Initialise()
{
    setFixedSize(kBoxSize);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setGeometry(377, 155, 92, 21);
    ok_->setDefault(true);
    ok_->show();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    // The fit may use 448 by 200 pixels. FitFontToRect then overwrites the rectangle with the
    // measured size of the notice, which is why its height can serve as the line height below.
    QRect space(0, 0, kBoxSize.width() - 32, kBoxSize.height());
    QFont sample;
    fitted_size_ = FitFontToRect(QStringLiteral("Arial"), space, sample, 90, CopyrightNotice());
    line_height_ = space.height();
    list_.Init(line_height_, fitted_size_ + 10, fitted_size_, 10, 10, 468, 152);
    list_.column_widths[0] = 458;

    list_.rows.clear();
    AddLine(L"", VornApp::AddPortableSuffix(kProductName));
    std::wstring version = GetVersionString(L"FileVersion");
    version.erase(std::remove(version.begin(), version.end(), L' '), version.end());
    std::replace(version.begin(), version.end(), L',', L'.');
    AddLine(L"Version", version);
    AddLine(L"Buildnumber", kBuildNumber);
    // The running system, in two lines that fit the box.
    const SystemFacts facts = CollectSystemFacts();
    AddLine(L"System", MakeOsPart(facts.os_description));
    AddLine(L"Memory", FormatMemoryText(facts.memory_bytes, facts.memory_load));

    const QImage& title = GetTitleImage();
    // The strict comparisons guarantee that the pixel exists. The point is the middle of the
    // button (377 + 46, 155 + 10), so the button takes on the colour of the picture behind it.
    if (!title.isNull() && title.width() > 423 && title.height() > 165)
        button_colour_ = title.pixelColor(423, 165);
    else
        button_colour_ = QColor(255, 0, 0);
    QPalette palette = ok_->palette();
    palette.setColor(QPalette::Button, button_colour_);
    ok_->setPalette(palette);
    ok_->setFocus();

    ready_ = true;
    update();
}

void CAboutDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QImage& title = GetTitleImage();
    // The source rectangle has the size of the box, so a larger picture is cropped rather than
    // scaled.
    if (!title.isNull())
        painter.drawImage(QPoint(0, 0), title, QRect(0, 0, kBoxSize.width(), kBoxSize.height()));
    else
        painter.fillRect(rect(), palette().window());
    if (!ready_)
        return;
    list_.Draw(painter);
    DrawCredits(painter);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    // With the frame at (400, 250), a press at (500, 300) stores (100, 50); a move to (520, 310)
    // then puts the frame at (420, 260).
    if (event->button() == Qt::LeftButton)
        drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report held buttons through buttons(); button() is empty for them.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - drag_offset_);
    QDialog::mouseMoveEvent(event);
}
