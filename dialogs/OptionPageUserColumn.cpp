/*
 * Edits a block of user-defined chart columns: whether a column is shown, its name, its default
 * value and its choice list, one store section per column. One class serves two dialog pages; the
 * page index decides which columns the rows stand for and whether the status column and the shared
 * formats belong to the page. The constructor builds and loads the fields, while the drop-down
 * lists are filled later, step by step, in Idle. SaveToProfile therefore has to cope with lists
 * that are still empty.
 */
#include "dialogs/OptionPageUserColumn.h"

#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/base/DateValue.h"
#include "foundation/settings/Profile.h"
#include "model/DisplayTemplates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cwchar>

namespace {

constexpr wchar_t kDefaultDateFormat[] = L"[JJ]年[MM]月[DD]日";
// Has to match the number of entries Idle adds to alignment_.
constexpr int kAlignmentItems = 3;

// The number is padded to two digits: column 3 gives "Column03".
std::wstring SectionOf(int column)
{
    wchar_t name[16];
    std::swprintf(name, 16, L"Column%02d", column);
    return name;
}

} // namespace

COptionPageUserColumn::COptionPageUserColumn(OptionsHost& host, QWidget* parent)
    : COptionPageUserColumn(host, parent, 0)
{
}

// Build has to run first, since Load writes into the widgets it creates.
COptionPageUserColumn::COptionPageUserColumn(OptionsHost& host, QWidget* parent, int pageIndex)
    : COptionPage(kDialogId, host, parent), page_index_(pageIndex)
{
    Build();
    Load();
}

// The second page differs from the first by its index alone: 1 selects its own columns, hides the
// shared controls and leaves their keys out of the save.
COptionPageUserColumn2::COptionPageUserColumn2(OptionsHost& host, QWidget* parent)
    : COptionPageUserColumn(host, parent, 1)
{
}

// The order matters: Idle adds the tokens to the lists in this order, and the handler in Build
// uses the chosen index to find the token again.
const std::vector<std::wstring>& COptionPageUserColumn::Tokens()
{
    static const std::vector<std::wstring> tokens{
        L"[予定]",       L"[予定%]",      L"[進捗]",     L"[開始値]",     L"[終了値]",       L"[進捗%]",
        L"[進捗差]",     L"[(進捗差)]",   L"[進捗差%]",  L"[(進捗差%)]",  L"[進捗/予定]",    L"[進捗%/予定%]",
        L"[予定開始日]", L"[予定終了日]", L"[予定日数]", L"[(予定時間8)]", L"[優先度]",
    };
    return tokens;
}

// Drops brackets, parentheses and digits and keeps the rest, percent signs and slashes included:
// "[(予定時間8)]" becomes "予定時間", and "[進捗%/予定%]" becomes "進捗%/予定%".
std::wstring COptionPageUserColumn::CaptionOfToken(const std::wstring& token)
{
    std::wstring caption;
    for (wchar_t c : token)
        if (std::wcschr(L"[]()0123456789", c) == nullptr)
            caption += c;
    return caption;
}

void COptionPageUserColumn::Build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("チェックボックスをチェックすると、チャートビューに列が追加されます。\n"
                                           "チャートビュー上で編集するセルをクリックすると内容を編集できます。"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("初期値"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("選択リスト"), this), 0, 3);
    // Row 0 is the built-in status column, and rows 1 to kRows are the user columns, hence the
    // inclusive end. The headings take grid row 0, so row r sits in grid row r + 1.
    for (int r = 0; r <= kRows; ++r) {
        Row& row = rows_[static_cast<size_t>(r)];
        row.enable = new QCheckBox(this);
        row.caption = new QLineEdit(this);
        row.list = new QLineEdit(this);
        grid->addWidget(row.enable, r + 1, 0);
        grid->addWidget(row.caption, r + 1, 1);
        // The status row has fixed texts and gets a read-only edit in place of the combo box, so
        // loops that touch default_value must start at row 1.
        if (r == 0) {
            row.status_default = new QLineEdit(QStringLiteral("[状態]"), this);
            row.status_default->setReadOnly(true);
            row.caption->setReadOnly(true);
            row.list->setReadOnly(true);
            grid->addWidget(row.status_default, r + 1, 2);
        } else {
            row.default_value = new QComboBox(this);
            row.default_value->setEditable(true);
            row.default_value->setInsertPolicy(QComboBox::NoInsert);
            grid->addWidget(row.default_value, r + 1, 2);
            // Picking a token also names the column after it, replacing the caption. The filling_
            // flag holds this back while Idle adds items; otherwise opening the page would
            // overwrite the stored names. An index of -1, meaning free text, leaves the caption
            // alone.
            connect(row.default_value, &QComboBox::currentIndexChanged, this, [this, r](int index) {
                if (filling_ || index < 0 || index >= static_cast<int>(Tokens().size()))
                    return;
                rows_[static_cast<size_t>(r)].caption->setText(
                    QString::fromStdWString(CaptionOfToken(Tokens()[static_cast<size_t>(index)])));
            });
        }
        grid->addWidget(row.list, r + 1, 3);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 2);
    layout->addLayout(grid);

    auto* shared = new QHBoxLayout;
    alignment_label_ = new QLabel(QStringLiteral("書式:"), this);
    alignment_ = MakeList({}, this);
    date_format_label_ = new QLabel(QStringLiteral("日付の書式:"), this);
    date_format_ = MakeList({}, this);
    shared->addWidget(alignment_label_);
    shared->addWidget(alignment_);
    shared->addWidget(date_format_label_);
    shared->addWidget(date_format_, 1);
    layout->addLayout(shared);
    layout->addStretch(1);
}

void COptionPageUserColumn::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPageUserColumn::OnInitDialog");
    const CProfile& live = Live();
    Row& status = rows_[0];
    status.enable->setChecked(options::ReadFlag(live, keys::ViewStatusEnable));
    status.caption->setText(QStringLiteral("状態"));
    // Kept because the alignment list is still empty here: Idle selects the entry from this
    // number, and the save passes it on with the index.
    layout_read_ = options::ReadNumber(live, keys::ColumnLayout);
    for (int r = 1; r <= kRows; ++r) {
        Row& row = rows_[static_cast<size_t>(r)];
        const std::wstring section = SectionOf(ColumnOf(r));
        row.enable->setChecked(options::ReadFlag(live, section, keys::UserColumnEnable));
        row.caption->setText(QString::fromStdWString(options::ReadText(live, section, keys::UserColumnName)));
        // Sets the edit text without a list behind it; the tokens come later in Idle, which
        // preserves this text.
        row.default_value->setEditText(QString::fromStdWString(options::ReadText(live, section, keys::UserColumnDefault)));
        row.list->setText(QString::fromStdWString(options::ReadText(live, section, keys::UserColumnList)));
    }
    // The status flag and the formats are edited on the first page, so the second hides their
    // controls.
    if (page_index_ == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{status.enable, alignment_label_, alignment_, date_format_label_,
                                                          date_format_})
            w->hide();
    }
}

// Does one piece of work per call and returns true while it did some: steps up to kRows fill the
// token list of the row with that number, step kRows + 1 fills the date and alignment lists, and
// later calls return false.
bool COptionPageUserColumn::Idle()
{
    ScopeTrace trace(TraceLog(), "COptionPageUserColumn::Idle");
    ++idle_step_;
    if (idle_step_ > kRows + 1)
        return false;
    filling_ = true;
    if (idle_step_ <= kRows) {
        QComboBox* list = rows_[static_cast<size_t>(idle_step_)].default_value;
        // Taken before the first addItem, because a combo box that was empty selects its first
        // item and shows it in the edit.
        const QString typed = list->currentText();
        for (const std::wstring& token : Tokens())
            list->addItem(QString::fromStdWString(token));
        // Adding items must not replace what the row holds.
        list->setCurrentIndex(-1);
        // Has to follow setCurrentIndex(-1), which clears the edit text.
        list->setEditText(typed);
    } else {
        const CProfile& live = Live();
        const DateValue today = DateValue::Today();
        const std::wstring stored = options::ReadText(live, keys::ColumnDateFmt);
        // The entries show today's date in the preset formats, so the link to a preset is the
        // index, not the text. The first match wins, and a stored format that equals no preset
        // selects entry 0.
        int selected = 0;
        for (int i = 0; i < kDateFormatPresetCount; ++i) {
            std::wstring shown;
            ExpandDateFormat(today, shown, DateFormatPresets[i]);
            date_format_->addItem(QString::fromStdWString(shown));
            if (stored == DateFormatPresets[i] && selected == 0)
                selected = i;
        }
        date_format_->setCurrentIndex(selected);
        alignment_->addItems({QStringLiteral("中央揃え"), QStringLiteral("左揃え"), QStringLiteral("右揃え")});
        alignment_->setCurrentIndex(options::ListIndexOf(layout_read_, 0, kAlignmentItems));
    }
    filling_ = false;
    return true;
}

void COptionPageUserColumn::SaveToProfile(CProfile& store)
{
    // Both pages load the status flag, but the first alone writes it and the shared formats, so an
    // outdated copy on the second page cannot overwrite them.
    if (page_index_ == 0) {
        options::WriteFlag(store, keys::ViewStatusEnable, IsOn(rows_[0].enable));
        const int format = date_format_->currentIndex();
        // Until Idle has filled the list the index is -1, and the stored format stays as it is.
        if (format >= 0 && format < kDateFormatPresetCount)
            options::WriteText(store, keys::ColumnDateFmt, DateFormatPresets[format]);
        options::WriteNumber(store, keys::ColumnLayout, options::ListValueOf(alignment_->currentIndex(), 0, layout_read_));
    }
    // Starts at 1 because the status row has no section of its own. The default is saved from the
    // edit text, so free text and picked tokens are stored alike, even before the lists are
    // filled.
    for (int r = 1; r <= kRows; ++r) {
        const Row& row = rows_[static_cast<size_t>(r)];
        const std::wstring section = SectionOf(ColumnOf(r));
        options::WriteFlag(store, section, keys::UserColumnEnable, IsOn(row.enable));
        options::WriteText(store, section, keys::UserColumnName, row.caption->text().toStdWString());
        options::WriteText(store, section, keys::UserColumnDefault, row.default_value->currentText().toStdWString());
        options::WriteText(store, section, keys::UserColumnList, row.list->text().toStdWString());
    }
}
