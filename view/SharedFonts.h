// The fonts the lists, panes and dialogs draw with, built by the main frame
// from [Ambient] "Font", "FontSize" and "HSize" and read by the views, the
// panes and the dialogs, and the Windows face names the settings and the
// program use, mapped to the Noto CJK faces. Metrics are measured with the
// fonts at run time.
#pragma once

#include <QFont>
#include <QString>

#include <memory>

class CProfile;

namespace fonts {

// Maps "ＭＳ ゴシック" and "MS UI Gothic"-like faces to Noto Sans Mono CJK JP
// or Noto Sans CJK JP (QFont::insertSubstitution); once per process.
void InstallFontSubstitutions();

// Point sizes in tenths, as the settings give them.
int SmallFontTenths(int fontSize);
int LargeFontTenths(int fontSize);
// A list row: max(16, text height + 3 + extra height).
int ListRowHeight(int textHeight, int extraHeight);

struct SharedFonts {
    QFont main;
    QFont main_medium;
    QFont small;
    QFont fixed;
    QFont ui;
    int font_size = 0;
    // Built once per run.
    std::unique_ptr<QFont> caption;
    std::unique_ptr<QFont> caption_bold;
    std::unique_ptr<QFont> header;
    std::unique_ptr<QFont> large_main;
    int row_height = 16;
    int wide_char_width = 0;

    // The font of the panes' and property dialogs' tab controls: the large
    // main font, or the main font before the first Update.
    const QFont& TabFont() const { return large_main ? *large_main : main; }

    // Rebuilds the main, medium, small, fixed and UI fonts and the metrics;
    // the caption fonts and the large main font only the first time.
    void Update(const CProfile& profile);
};

// The process's shared fonts (built by the main frame).
SharedFonts& GetSharedFonts();

} // namespace fonts
