/*
 * Edits the print settings: date range, page layout numbers, fonts, page break and date type. The
 * constructor builds the widgets, loads the live profile and checks the numbers, while the font
 * lists stay empty until Idle fills them once. CheckTyped tests the input and names the field to
 * correct, and SaveToProfile writes the accepted values. The numbers pass through fields_, whose
 * value member holds the last accepted number, and the font texts through fonts_read_, which
 * stands in while a list has no choice. OnDefaults changes the live profile at once and then loads
 * the page again.
 */
#include "dialogs/OptionPagePrint.h"

#include "dialogs/NumberSpinEdit.h"
#include "dialogs/OptionFonts.h"
#include "dialogs/OptionSettings.h"
#include "dialogs/OptionsHost.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/DateValue.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/settings/Profile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cwchar>

namespace {

// OnDefaults deletes and refills this section, so it has to be the one that holds the keys of this
// page.
constexpr wchar_t kSection[] = L"Print.Current";
// No page break, or one every 1, 2 or 3 months: the list index is the number of months.
constexpr int kPageBreakItems = 4;

QDate FirstOfThisMonth()
{
    const LocalDateTime now = LocalNow();
    return QDate(now.year, now.month, 1);
}

// Checks twice: the text has to parse, and the result has to be a day that exists in the calendar.
// Otherwise the first of the current month is used, so with neither date stored the range begins
// and ends on that day.
QDate ReadDate(const CProfile& store, const settings::TextKey& key)
{
    const DateValue date = ParseDateText(options::ReadText(store, key));
    if (!date.IsValid())
        return FirstOfThisMonth();
    const QDate day(date.GetYear(), date.GetMonth(), date.GetDay());
    return day.isValid() ? day : FirstOfThisMonth();
}

std::wstring DateText(const QDate& date)
{
    // Ten characters and the terminator fit, as the date fields allow only four-digit years. 5
    // March 2024 becomes "2024/03/05".
    wchar_t text[16];
    std::swprintf(text, 16, L"%04d/%02d/%02d", date.year(), date.month(), date.day());
    return text;
}

QDateEdit* MakeDateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    edit->setAlignment(Qt::AlignRight);
    edit->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    return edit;
}

// Copies one section of `from` into `to`, key by key.
void CopySection(const CProfile& from, CProfile& to, const wchar_t* section)
{
    // Keys found only in the target stay untouched, so a caller that wants an exact copy has to
    // clear the section first, as OnDefaults does.
    std::vector<std::wstring> keys;
    from.EnumKeys(section, keys);
    for (const std::wstring& key : keys)
        to.SetString(section, key, from.GetString(section, key, L""));
}

} // namespace

COptionPagePrint::COptionPagePrint(OptionsHost& host, QWidget* parent) : COptionPage(kDialogId, host, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* range = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto* rangeLayout = new QHBoxLayout(range);
    auto_range_ = new QCheckBox(QStringLiteral("自動設定"), range);
    begin_ = MakeDateEdit(range);
    end_ = MakeDateEdit(range);
    rangeLayout->addWidget(auto_range_);
    rangeLayout->addWidget(begin_);
    rangeLayout->addWidget(new QLabel(QStringLiteral("から"), range));
    rangeLayout->addWidget(end_);
    rangeLayout->addWidget(new QLabel(QStringLiteral("まで"), range));
    rangeLayout->addStretch(1);
    layout->addWidget(range);

    auto* format = new QGroupBox(QStringLiteral("書式"), this);
    auto* grid = new QGridLayout(format);
    // One pair for each entry of fields_, in the same order as the labels and units below. Typed
    // text is checked against low and high in fields_, not against these pairs.
    const int spins[kFieldCount][2] = {{7, 366}, {10, 200}, {32, 512}, {32, 512}};
    const QString labels[kFieldCount] = {QStringLiteral("ページ範囲:"), QStringLiteral("行数:"), QStringLiteral("列幅(名称):"),
                                         QStringLiteral("列幅(その他):")};
    const QString units[kFieldCount] = {QStringLiteral("日"), QStringLiteral("行"), QString(), QString()};
    for (int i = 0; i < kFieldCount; ++i) {
        fields_[static_cast<size_t>(i)].edit = new NumberSpinEdit(spins[i][0], spins[i][1], format);
        grid->addWidget(new QLabel(labels[i], format), i, 0);
        grid->addWidget(fields_[static_cast<size_t>(i)].edit, i, 1);
        if (!units[i].isEmpty())
            grid->addWidget(new QLabel(units[i], format), i, 2);
    }
    page_break_ = MakeList({QStringLiteral("なし"), QStringLiteral("1ヶ月毎に改ページ"), QStringLiteral("2ヶ月毎に改ページ"),
                            QStringLiteral("3ヶ月毎に改ページ")},
                           format);
    // The four font lists start empty; Idle fills them later, so building the page does not wait
    // for the list of fonts.
    font_ = MakeList({}, format);
    font_size_ = MakeList({}, format);
    date_font_ = MakeList({}, format);
    date_font_size_ = MakeList({}, format);
    grid->addWidget(new QLabel(QStringLiteral("改ページ:"), format), 4, 0);
    grid->addWidget(page_break_, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("フォント:"), format), 5, 0);
    grid->addWidget(font_, 5, 1, 1, 2);
    grid->addWidget(font_size_, 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("フォント(日付):"), format), 6, 0);
    grid->addWidget(date_font_, 6, 1, 1, 2);
    grid->addWidget(date_font_size_, 6, 3);

    // The reference date has no setting: shown, never enabled.
    auto* reference = new QHBoxLayout;
    auto* today = new QRadioButton(QStringLiteral("今日"), format);
    auto* given = new QRadioButton(QStringLiteral("指定"), format);
    auto* referenceDate = MakeDateEdit(format);
    // Radio buttons with the same parent exclude each other by default. The separate groups keep
    // this pair and the short/long pair below independent, although all four belong to the same
    // box.
    auto* referenceGroup = new QButtonGroup(format);
    for (QWidget* w : std::initializer_list<QWidget*>{today, given, referenceDate})
        w->setEnabled(false);
    referenceGroup->addButton(today);
    referenceGroup->addButton(given);
    reference->addWidget(today);
    reference->addWidget(given);
    reference->addWidget(referenceDate);
    reference->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("基準日:"), format), 7, 0);
    grid->addLayout(reference, 7, 1, 1, 3);

    auto* kind = new QHBoxLayout;
    short_term_ = new QRadioButton(QStringLiteral("短期"), format);
    long_term_ = new QRadioButton(QStringLiteral("長期"), format);
    auto* kindGroup = new QButtonGroup(format);
    kindGroup->addButton(short_term_);
    kindGroup->addButton(long_term_);
    kind->addWidget(short_term_);
    kind->addWidget(long_term_);
    kind->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("日付タイプ:"), format), 8, 0);
    grid->addLayout(kind, 8, 1, 1, 3);
    grid->setColumnStretch(4, 1);
    layout->addWidget(format);

    auto* buttons = new QHBoxLayout;
    page_setup_ = new QPushButton(QStringLiteral("ページ設定..."), this);
    defaults_ = new QPushButton(QStringLiteral("既定値を使用"), this);
    for (QPushButton* b : {page_setup_, defaults_}) {
        // Keeps Enter in a field of the dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    Load();
    // Load shows the stored numbers as they are. This call then corrects those outside their
    // limits and tells the user, so a message box can appear while the page is still being built.
    TakeNumbers(true);

    // The dates are only disabled, not cleared, so switching the automatic range off brings back
    // the earlier ones.
    connect(auto_range_, &QCheckBox::clicked, this, [this] {
        begin_->setEnabled(!IsOn(auto_range_));
        end_->setEnabled(!IsOn(auto_range_));
    });
    connect(page_setup_, &QPushButton::clicked, this, [this] { Host().RunPageSetup(this); });
    connect(defaults_, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

// An empty message means that the text was accepted. With limits 7 and 366, "3" gives 7, "400"
// gives 366 and "abc" gives the previous value, each with a message. The previous value is
// returned without a check of its own.
int32_t COptionPagePrint::CheckNumber(const QString& text, int32_t lo, int32_t hi, int32_t previous,
                                      std::wstring& message)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        message = L"整数を入力してください。";
        return previous;
    }
    if (value < lo || value > hi) {
        message = std::to_wstring(lo) + L" から " + std::to_wstring(hi) + L" までの整数を入力してください。";
        return value < lo ? lo : hi;
    }
    message.clear();
    return static_cast<int32_t>(value);
}

// Orders the dates first, so that the distance measured next is not negative. If the range is too
// long the end moves and the begin stays; a distance of exactly kMaxRangeDays is kept.
void COptionPagePrint::LimitRange(QDate& begin, QDate& end)
{
    if (begin > end)
        std::swap(begin, end);
    if (begin.daysTo(end) > kMaxRangeDays)
        end = begin.addDays(kMaxRangeDays);
}

std::wstring COptionPagePrint::RangeMessage(const QDate& begin, const QDate& end)
{
    // Works on copies, so asking for the message changes neither date; CheckTyped applies the
    // correction itself.
    QDate first = begin;
    QDate last = end;
    LimitRange(first, last);
    std::wstring message;
    if (begin > end)
        message = L"印刷範囲の開始日が終了日より後のため、開始日と終了日を入れ替えました。";
    // The later of the two dates is the end after a mere swap. If the limited end differs from it,
    // the range was also shortened, and both sentences can appear together.
    if (last != std::max(begin, end)) {
        if (!message.empty())
            message += L"\n";
        // The C locale writes the date the same way whatever the user's regional settings are.
        message += L"印刷範囲は " + std::to_wstring(kMaxRangeDays) + L" 日までです。終了日を" +
                   QLocale::c().toString(last, QStringLiteral("yyyy'年'M'月'd'日'")).toStdWString() + L"にしました。";
    }
    return message;
}

// Also runs again from OnDefaults, so it may only set values and must not add items or connect
// signals.
void COptionPagePrint::Load()
{
    ScopeTrace trace(TraceLog(), "COptionPagePrint::OnInitDialog");
    const CProfile& live = Live();
    auto_range_->setChecked(options::ReadFlag(live, keys::PrintCurrentAutoRange));
    for (NumberField& field : fields_) {
        field.value = options::ReadNumber(live, field.key);
        field.edit->SetNumber(field.value);
    }
    page_break_read_ = options::ReadNumber(live, keys::PrintCurrentPagebreak);
    page_break_->setCurrentIndex(options::ListIndexOf(page_break_read_, 0, kPageBreakItems));
    begin_->setDate(ReadDate(live, keys::PrintCurrentBeginDate));
    end_->setDate(ReadDate(live, keys::PrintCurrentEndDate));
    const bool longTerm = options::ReadFlag(live, keys::PrintCurrentLongTerm);
    // Both buttons are set because an exclusive group ignores unchecking its checked button. When
    // a reload changes from long to short, it is the second call that moves the mark.
    long_term_->setChecked(longTerm);
    short_term_->setChecked(!longTerm);
    // The order fixes the meaning of the indexes in fonts_read_: 0 and 1 are the font and its
    // size, 2 and 3 those of the dates. SelectFonts and SaveToProfile rely on it.
    const settings::TextKey fontKeys[] = {keys::PrintCurrentFont, keys::PrintCurrentFontSize, keys::PrintCurrentFont2,
                                         keys::PrintCurrentFontSize2};
    for (size_t i = 0; i < fonts_read_.size(); ++i)
        fonts_read_[i] = options::ReadText(live, fontKeys[i]);
    begin_->setEnabled(!IsOn(auto_range_));
    end_->setEnabled(!IsOn(auto_range_));
}

// Returns true for the one call that fills the lists and false from then on. The flag prevents
// doubled items and tells OnDefaults whether there is anything to select from.
bool COptionPagePrint::Idle()
{
    if (fonts_filled_)
        return false;
    fonts_filled_ = true;
    for (const std::wstring& name : GetOptionFontList()) {
        font_->addItem(QString::fromStdWString(name));
        date_font_->addItem(QString::fromStdWString(name));
    }
    for (int size = 4; size <= 24; ++size) {
        font_size_->addItem(QString::number(size));
        date_font_size_->addItem(QString::number(size));
    }
    SelectFonts();
    return true;
}

// Needs filled lists and the texts read by Load. The defaults passed along differ between text and
// dates only in the size.
void COptionPagePrint::SelectFonts()
{
    SelectFace(font_, fonts_read_[0], DefaultPrintFace());
    SelectFace(font_size_, fonts_read_[1], DefaultPrintSize(false));
    SelectFace(date_font_, fonts_read_[2], DefaultPrintFace());
    SelectFace(date_font_size_, fonts_read_[3], DefaultPrintSize(true));
}

// With tell set, a bad entry is replaced by the corrected number and each one brings its own
// message. Without it, a bad entry is skipped silently and the last accepted value stays: if 30
// was accepted and "abc" typed, 30 remains.
void COptionPagePrint::TakeNumbers(bool tell)
{
    for (NumberField& field : fields_) {
        std::wstring message;
        const int32_t checked = CheckNumber(field.edit->Text(), field.low, field.high, field.value, message);
        if (!tell && !message.empty())
            continue;
        field.value = checked;
        field.edit->SetNumber(field.value);
        if (!message.empty())
            ShowSystemMessageBox(L"", message, MsgIcon::Warning, MsgButtons::Ok);
    }
}

bool COptionPagePrint::CheckTyped(std::wstring& message, QWidget*& field)
{
    for (const NumberField& number : fields_) {
        // The corrected number is ignored here; only the message counts. The first bad entry ends
        // the check, and its text stays selected for retyping.
        CheckNumber(number.edit->Text(), number.low, number.high, number.value, message);
        if (!message.empty()) {
            field = number.edit->Edit();
            number.edit->Edit()->selectAll();
            return false;
        }
    }
    // The dates are stored in order and within the longest range: the
    // fields show them so before anything is stored, and the user is told.
    message = RangeMessage(begin_->date(), end_->date());
    if (!message.empty()) {
        // The corrected dates go into the fields, yet the result is still false so that the user
        // sees the change. A second call with these dates passes.
        QDate begin = begin_->date();
        QDate end = end_->date();
        LimitRange(begin, end);
        begin_->setDate(begin);
        end_->setDate(end);
        // With the automatic range on, the end field is disabled and cannot take the focus, so the
        // caller has to expect a null field along with the message.
        field = end_->isEnabled() ? end_ : nullptr;
        return false;
    }
    return true;
}

// Takes effect on the live profile immediately and does not wait for SaveToProfile. Numbers, dates
// and choices not yet saved on this page are replaced.
void COptionPagePrint::OnDefaults()
{
    // Only the print section goes back to its defaults: the distribution's
    // values for it, then the defaults pass for the keys it lacks.
    CProfile distribution;
    Host().LoadDistributionDefaults(distribution);
    CProfile defaults;
    CopySection(distribution, defaults, kSection);
    // Runs after the distribution's values are in place, so that they take precedence. Whatever
    // the pass adds to other sections stays in this local profile, because only the print section
    // is copied back.
    ApplyConfigDefaults(defaults);
    CProfile& live = Live();
    live.SetModified(true);
    // Without this, keys that the defaults do not contain would survive, since CopySection only
    // writes the keys it finds.
    live.Delete(kSection);
    CopySection(defaults, live, kSection);
    Load();
    // If the lists are still empty, nothing is selected now; Idle will use the texts that Load has
    // just read.
    if (fonts_filled_)
        SelectFonts();
    TakeNumbers(true);
}

void COptionPagePrint::SaveToProfile(CProfile& store)
{
    // Has to come first, because the numbers below are written from fields_ and not from the edit
    // fields. It stays silent, so saving shows no message for a bad entry and stores the last
    // accepted number.
    TakeNumbers(false);
    options::WriteFlag(store, keys::PrintCurrentAutoRange, IsOn(auto_range_));
    options::WriteNumber(store, keys::PrintCurrentColumn, fields_[kDays].value);
    options::WriteNumber(store, keys::PrintCurrentPagebreak, options::ListValueOf(page_break_->currentIndex(), 0, page_break_read_));
    // If Idle has not run yet, the lists are empty and the remembered texts stand in for the
    // choice.
    options::WriteText(store, keys::PrintCurrentFont, SelectedFace(font_, fonts_read_[0]));
    options::WriteText(store, keys::PrintCurrentFontSize, SelectedFace(font_size_, fonts_read_[1]));
    options::WriteText(store, keys::PrintCurrentFont2, SelectedFace(date_font_, fonts_read_[2]));
    options::WriteText(store, keys::PrintCurrentFontSize2, SelectedFace(date_font_size_, fonts_read_[3]));
    options::WriteNumber(store, keys::PrintCurrentRow, fields_[kRows].value);
    options::WriteNumber(store, keys::PrintCurrentColumnWidth1, fields_[kNameWidth].value);
    options::WriteNumber(store, keys::PrintCurrentColumnWidth2, fields_[kOtherWidth].value);
    options::WriteFlag(store, keys::PrintCurrentLongTerm, long_term_->isChecked());
    QDate begin = begin_->date();
    QDate end = end_->date();
    // Applied again to local copies, so the stored dates are in order and within the longest range
    // even if CheckTyped was not called before.
    LimitRange(begin, end);
    options::WriteText(store, keys::PrintCurrentBeginDate, DateText(begin));
    options::WriteText(store, keys::PrintCurrentEndDate, DateText(end));
}
