#include "dialogs/DlgTaskColor.h"

#include "panes/ColorBtn.h"
#include "foundation/app/VornApp.h"
#include "view/ChartIcons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

uint32_t RememberedColor(const wchar_t* key, uint32_t def)
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? app->GetProfile().GetTaskColor(key, def) : def;
}

QIcon ChartIcon(int number)
{
    QPixmap pixmap(kChartIconSize, kChartIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawChartIcon(number, painter, 255, 0, 0);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

CDlgTaskColor::CDlgTaskColor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgTaskColor"));
    setWindowTitle(QStringLiteral("色とアイコンの設定"));
    auto* layout = new QVBoxLayout(this);

    auto* colorBox = new QGroupBox;
    auto* grid = new QGridLayout(colorBox);
    text_check_ = new QCheckBox(QStringLiteral("文字"));
    background_check_ = new QCheckBox(QStringLiteral("背景"));
    // The shared colour buttons with their palette.
    text_button_ = new CColorBtn;
    background_button_ = new CColorBtn;
    for (CColorBtn* button : {text_button_, background_button_})
        button->setMinimumSize(64, 22);
    grid->addWidget(text_check_, 0, 0);
    grid->addWidget(text_button_, 0, 1);
    grid->addWidget(background_check_, 1, 0);
    grid->addWidget(background_button_, 1, 1);
    while_open_check_ = new QCheckBox(QStringLiteral("タスク完了後は既定色で表示"));
    grid->addWidget(while_open_check_, 2, 0, 1, 2);
    layout->addWidget(colorBox);

    auto* iconBox = new QGroupBox;
    auto* iconRow = new QHBoxLayout(iconBox);
    for (int i = 0; i < TaskColorForm::kIconCount; ++i) {
        icons_[i] = new QPushButton;
        icons_[i]->setCheckable(true);
        icons_[i]->setFixedSize(30, 26);
        icons_[i]->setIconSize(QSize(kChartIconSize, kChartIconSize));
        connect(icons_[i], &QPushButton::clicked, this, [this, i]() { ClickIcon(i); });
        iconRow->addWidget(icons_[i]);
    }
    iconRow->addStretch();
    layout->addWidget(iconBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CDlgTaskColor::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgTaskColor::reject);
    connect(text_check_, &QCheckBox::clicked, this, [this]() {
        ReadControls();
        UpdateEnabling();
    });
    connect(background_check_, &QCheckBox::clicked, this, [this]() {
        ReadControls();
        UpdateEnabling();
    });

    SetValues(values_);
}

void CDlgTaskColor::SetValues(const TaskColorValues& values)
{
    values_ = values;
    form_.emplace(values, RememberedColor(L"Color", TaskColorForm::kDefaultTextColor),
                  RememberedColor(L"BgColor", TaskColorForm::kDefaultBackgroundColor));
    for (int i = 0; i < TaskColorForm::kIconCount; ++i)
        icons_[i]->setIcon(ChartIcon(form_->IconNumber(i)));
    ShowForm();
}

void CDlgTaskColor::ReadControls()
{
    form_->text_check = text_check_->isChecked();
    form_->background_check = background_check_->isChecked();
    form_->text_color = text_button_->Color();
    form_->background_color = background_button_->Color();
    form_->color_while_open = while_open_check_->isChecked();
}

void CDlgTaskColor::ShowForm()
{
    text_check_->setChecked(form_->text_check);
    background_check_->setChecked(form_->background_check);
    text_button_->SetColor(form_->text_color);
    background_button_->SetColor(form_->background_color);
    while_open_check_->setChecked(form_->color_while_open);
    for (int i = 0; i < TaskColorForm::kIconCount; ++i)
        icons_[i]->setChecked(i == form_->CurrentIcon());
    UpdateEnabling();
}

void CDlgTaskColor::UpdateEnabling()
{
    text_button_->setEnabled(form_->TextButtonEnabled());
    background_button_->setEnabled(form_->BackgroundButtonEnabled());
    while_open_check_->setEnabled(form_->WhileOpenEnabled());
}

void CDlgTaskColor::ClickIcon(int n)
{
    form_->SelectIcon(n);
    // A click on the pressed button leaves it pressed.
    for (int i = 0; i < TaskColorForm::kIconCount; ++i)
        icons_[i]->setChecked(i == form_->CurrentIcon());
}

void CDlgTaskColor::accept()
{
    ReadControls();
    values_ = form_->Result();
    if (CVornApp* app = GetVornApp()) {
        if (values_.color != 0)
            app->GetProfile().SetTaskColor(L"Color", values_.color & 0xFFFFFFu);
        if (values_.bgcolor != 0)
            app->GetProfile().SetTaskColor(L"BgColor", values_.bgcolor & 0xFFFFFFu);
    }
    QDialog::accept();
}
