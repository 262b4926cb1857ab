// The print page of the options dialog: the settings of the list and chart
// printout in [Print.Current] (the printed date range, automatic or fixed;
// days and rows per page; column widths; page breaks by month; the fonts and
// sizes of the list and of the dates; the short- or long-term date kind),
// the page setup and the reset of the print settings to their defaults.
//
// The numbers the user types are checked before OK takes them
// (CheckTyped): text that is no number or a number outside its range gives
// the message of the check, and the dialog stays open on that field; nothing
// is stored in its place. Fixed dates that OK would not store as shown (a
// begin after the end, a range longer than kMaxRangeDays) are put in order
// and cut in the date fields, the check says so and the dialog stays open on
// the end date, so that what is stored is what was shown. A page that saves without that check (its rebuild
// after an import) keeps the field's last good value for such a text.
// Stored numbers outside their ranges are limited to them when the page
// opens, with the message. The font and size lists are filled by the first
// idle pass.
#pragma once

#include "dialogs/OptionPage.h"
#include "foundation/settings/SettingKeys.h"

#include <QDate>

#include <array>
#include <cstdint>
#include <string>

class NumberSpinEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

class COptionPagePrint : public COptionPage {
public:
    static constexpr int kDialogId = 5103;
    // The printed range never spans more days than this.
    static constexpr int kMaxRangeDays = 1095;

    // The number fields in the order they are checked.
    enum Field { kDays, kRows, kNameWidth, kOtherWidth, kFieldCount };

    explicit COptionPagePrint(OptionsHost& host, QWidget* parent = nullptr);

    void SaveToProfile(CProfile& store) override;
    bool Idle() override;
    // The first number field, in the order of the check, whose text is no
    // number in its range: its message and its edit.
    bool CheckTyped(std::wstring& message, QWidget*& field) override;

    // The check of one typed number: the number when it lies in lo..hi;
    // else the message of the check and, for text that is no number, the
    // previous value, for a number outside the range the nearer end.
    static int32_t CheckNumber(const QString& text, int32_t lo, int32_t hi, int32_t previous, std::wstring& message);
    // Puts the dates in order and keeps the range within kMaxRangeDays.
    static void LimitRange(QDate& begin, QDate& end);
    // What LimitRange does to the dates, in the words of the check's
    // message; empty when it leaves them as they are.
    static std::wstring RangeMessage(const QDate& begin, const QDate& end);

    NumberSpinEdit* Number(Field field) const { return fields_.at(field).edit; }
    QCheckBox* AutoRange() const { return auto_range_; }
    QDateEdit* BeginDate() const { return begin_; }
    QDateEdit* EndDate() const { return end_; }
    QComboBox* PageBreak() const { return page_break_; }
    QComboBox* Font() const { return font_; }
    QComboBox* FontSize() const { return font_size_; }
    QComboBox* DateFont() const { return date_font_; }
    QComboBox* DateFontSize() const { return date_font_size_; }
    QRadioButton* ShortTerm() const { return short_term_; }
    QRadioButton* LongTerm() const { return long_term_; }
    QPushButton* PageSetup() const { return page_setup_; }
    QPushButton* Defaults() const { return defaults_; }
    bool AreFontListsFilled() const { return fonts_filled_; }

private:
    struct NumberField {
        NumberSpinEdit* edit = nullptr;
        settings::NumberKey key;
        int32_t low;
        int32_t high;
        int32_t value; // the last good value
    };

    void Load();
    void SelectFonts();
    // Takes the fields' numbers. With `tell` (the values read from the
    // store) a number outside its range is limited to it and shown so, with
    // the message of the check; without, a text that does not pass the
    // check leaves the last good value and says nothing.
    void TakeNumbers(bool tell);
    void OnDefaults();

    std::array<NumberField, kFieldCount> fields_{{
        {nullptr, keys::PrintCurrentColumn, 7, 1068, 62},
        {nullptr, keys::PrintCurrentRow, 10, 200, 40},
        {nullptr, keys::PrintCurrentColumnWidth1, 16, 512, 300},
        {nullptr, keys::PrintCurrentColumnWidth2, 16, 512, 60},
    }};
    bool fonts_filled_ = false;
    QCheckBox* auto_range_ = nullptr;
    QDateEdit* begin_ = nullptr;
    QDateEdit* end_ = nullptr;
    QComboBox* page_break_ = nullptr;
    QComboBox* font_ = nullptr;
    QComboBox* font_size_ = nullptr;
    QComboBox* date_font_ = nullptr;
    QComboBox* date_font_size_ = nullptr;
    QRadioButton* short_term_ = nullptr;
    QRadioButton* long_term_ = nullptr;
    QPushButton* page_setup_ = nullptr;
    QPushButton* defaults_ = nullptr;
    int32_t page_break_read_ = 0;
    std::array<std::wstring, 4> fonts_read_; // Font, FontSize, Font2, FontSize2
};
