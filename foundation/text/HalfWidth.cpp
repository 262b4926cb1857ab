#include "foundation/text/HalfWidth.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct KanaForm {
    uint16_t full;
    uint16_t half;
    uint16_t mark; // 0, or the voiced (ﾞ) or semi-voiced (ﾟ) mark that follows
};

// Sorted by the full-width character.
constexpr KanaForm kKanaForms[] = {
    {0x3001, 0xFF64, 0x0000}, // 、 ､
    {0x3002, 0xFF61, 0x0000}, // 。 ｡
    {0x300C, 0xFF62, 0x0000}, // 「 ｢
    {0x300D, 0xFF63, 0x0000}, // 」 ｣
    {0x309B, 0xFF9E, 0x0000}, // ゛ ﾞ
    {0x309C, 0xFF9F, 0x0000}, // ゜ ﾟ
    {0x30A1, 0xFF67, 0x0000}, // ァ ｧ
    {0x30A2, 0xFF71, 0x0000}, // ア ｱ
    {0x30A3, 0xFF68, 0x0000}, // ィ ｨ
    {0x30A4, 0xFF72, 0x0000}, // イ ｲ
    {0x30A5, 0xFF69, 0x0000}, // ゥ ｩ
    {0x30A6, 0xFF73, 0x0000}, // ウ ｳ
    {0x30A7, 0xFF6A, 0x0000}, // ェ ｪ
    {0x30A8, 0xFF74, 0x0000}, // エ ｴ
    {0x30A9, 0xFF6B, 0x0000}, // ォ ｫ
    {0x30AA, 0xFF75, 0x0000}, // オ ｵ
    {0x30AB, 0xFF76, 0x0000}, // カ ｶ
    {0x30AC, 0xFF76, 0xFF9E}, // ガ ｶﾞ
    {0x30AD, 0xFF77, 0x0000}, // キ ｷ
    {0x30AE, 0xFF77, 0xFF9E}, // ギ ｷﾞ
    {0x30AF, 0xFF78, 0x0000}, // ク ｸ
    {0x30B0, 0xFF78, 0xFF9E}, // グ ｸﾞ
    {0x30B1, 0xFF79, 0x0000}, // ケ ｹ
    {0x30B2, 0xFF79, 0xFF9E}, // ゲ ｹﾞ
    {0x30B3, 0xFF7A, 0x0000}, // コ ｺ
    {0x30B4, 0xFF7A, 0xFF9E}, // ゴ ｺﾞ
    {0x30B5, 0xFF7B, 0x0000}, // サ ｻ
    {0x30B6, 0xFF7B, 0xFF9E}, // ザ ｻﾞ
    {0x30B7, 0xFF7C, 0x0000}, // シ ｼ
    {0x30B8, 0xFF7C, 0xFF9E}, // ジ ｼﾞ
    {0x30B9, 0xFF7D, 0x0000}, // ス ｽ
    {0x30BA, 0xFF7D, 0xFF9E}, // ズ ｽﾞ
    {0x30BB, 0xFF7E, 0x0000}, // セ ｾ
    {0x30BC, 0xFF7E, 0xFF9E}, // ゼ ｾﾞ
    {0x30BD, 0xFF7F, 0x0000}, // ソ ｿ
    {0x30BE, 0xFF7F, 0xFF9E}, // ゾ ｿﾞ
    {0x30BF, 0xFF80, 0x0000}, // タ ﾀ
    {0x30C0, 0xFF80, 0xFF9E}, // ダ ﾀﾞ
    {0x30C1, 0xFF81, 0x0000}, // チ ﾁ
    {0x30C2, 0xFF81, 0xFF9E}, // ヂ ﾁﾞ
    {0x30C3, 0xFF6F, 0x0000}, // ッ ｯ
    {0x30C4, 0xFF82, 0x0000}, // ツ ﾂ
    {0x30C5, 0xFF82, 0xFF9E}, // ヅ ﾂﾞ
    {0x30C6, 0xFF83, 0x0000}, // テ ﾃ
    {0x30C7, 0xFF83, 0xFF9E}, // デ ﾃﾞ
    {0x30C8, 0xFF84, 0x0000}, // ト ﾄ
    {0x30C9, 0xFF84, 0xFF9E}, // ド ﾄﾞ
    {0x30CA, 0xFF85, 0x0000}, // ナ ﾅ
    {0x30CB, 0xFF86, 0x0000}, // ニ ﾆ
    {0x30CC, 0xFF87, 0x0000}, // ヌ ﾇ
    {0x30CD, 0xFF88, 0x0000}, // ネ ﾈ
    {0x30CE, 0xFF89, 0x0000}, // ノ ﾉ
    {0x30CF, 0xFF8A, 0x0000}, // ハ ﾊ
    {0x30D0, 0xFF8A, 0xFF9E}, // バ ﾊﾞ
    {0x30D1, 0xFF8A, 0xFF9F}, // パ ﾊﾟ
    {0x30D2, 0xFF8B, 0x0000}, // ヒ ﾋ
    {0x30D3, 0xFF8B, 0xFF9E}, // ビ ﾋﾞ
    {0x30D4, 0xFF8B, 0xFF9F}, // ピ ﾋﾟ
    {0x30D5, 0xFF8C, 0x0000}, // フ ﾌ
    {0x30D6, 0xFF8C, 0xFF9E}, // ブ ﾌﾞ
    {0x30D7, 0xFF8C, 0xFF9F}, // プ ﾌﾟ
    {0x30D8, 0xFF8D, 0x0000}, // ヘ ﾍ
    {0x30D9, 0xFF8D, 0xFF9E}, // ベ ﾍﾞ
    {0x30DA, 0xFF8D, 0xFF9F}, // ペ ﾍﾟ
    {0x30DB, 0xFF8E, 0x0000}, // ホ ﾎ
    {0x30DC, 0xFF8E, 0xFF9E}, // ボ ﾎﾞ
    {0x30DD, 0xFF8E, 0xFF9F}, // ポ ﾎﾟ
    {0x30DE, 0xFF8F, 0x0000}, // マ ﾏ
    {0x30DF, 0xFF90, 0x0000}, // ミ ﾐ
    {0x30E0, 0xFF91, 0x0000}, // ム ﾑ
    {0x30E1, 0xFF92, 0x0000}, // メ ﾒ
    {0x30E2, 0xFF93, 0x0000}, // モ ﾓ
    {0x30E3, 0xFF6C, 0x0000}, // ャ ｬ
    {0x30E4, 0xFF94, 0x0000}, // ヤ ﾔ
    {0x30E5, 0xFF6D, 0x0000}, // ュ ｭ
    {0x30E6, 0xFF95, 0x0000}, // ユ ﾕ
    {0x30E7, 0xFF6E, 0x0000}, // ョ ｮ
    {0x30E8, 0xFF96, 0x0000}, // ヨ ﾖ
    {0x30E9, 0xFF97, 0x0000}, // ラ ﾗ
    {0x30EA, 0xFF98, 0x0000}, // リ ﾘ
    {0x30EB, 0xFF99, 0x0000}, // ル ﾙ
    {0x30EC, 0xFF9A, 0x0000}, // レ ﾚ
    {0x30ED, 0xFF9B, 0x0000}, // ロ ﾛ
    {0x30EF, 0xFF9C, 0x0000}, // ワ ﾜ
    {0x30F2, 0xFF66, 0x0000}, // ヲ ｦ
    {0x30F3, 0xFF9D, 0x0000}, // ン ﾝ
    {0x30F4, 0xFF73, 0xFF9E}, // ヴ ｳﾞ
    {0x30F7, 0xFF9C, 0xFF9E}, // ヷ ﾜﾞ
    {0x30FA, 0xFF66, 0xFF9E}, // ヺ ｦﾞ
    {0x30FB, 0xFF65, 0x0000}, // ・ ･
    {0x30FC, 0xFF70, 0x0000}, // ー ｰ
};

const KanaForm* FindKana(wchar_t c)
{
    const auto* end = std::end(kKanaForms);
    const auto* it = std::lower_bound(std::begin(kKanaForms), end, c,
                                      [](const KanaForm& k, wchar_t v) { return k.full < static_cast<uint32_t>(v); });
    return (it != end && it->full == static_cast<uint32_t>(c)) ? it : nullptr;
}

wchar_t UpperOf(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return static_cast<wchar_t>(c - 0x20);
    if (c < 0x80)
        return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<wchar_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A: pairs upper/lower, apart from the dotless i, the long s
    // and the kra, and with the pairs shifted by one between U+0139 and U+0148
    // and between U+0179 and U+017E.
    if (c >= 0x100 && c <= 0x137 && c != 0x131)
        return (c & 1) ? static_cast<wchar_t>(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : static_cast<wchar_t>(c - 1);
    if (c >= 0x14A && c <= 0x177)
        return (c & 1) ? static_cast<wchar_t>(c - 1) : c;
    // Greek small letters (final sigma included) to capitals.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<wchar_t>(c - 0x20);
    if (c == 0x3C2)
        return 0x3A3;
    // Cyrillic.
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<wchar_t>(c - 0x50);
    return c;
}

} // namespace

std::wstring ToHalfWidth(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out.push_back(static_cast<wchar_t>(c - 0xFEE0));
        } else if (c == 0x3000) {
            out.push_back(L' ');
        } else if (c == 0xFFE5) {
            out.push_back(0xA5);
        } else if (c == 0xFFE0) {
            out.push_back(0xA2);
        } else if (c == 0xFFE1) {
            out.push_back(0xA3);
        } else if (c == 0xFFE2) {
            out.push_back(0xAC);
        } else if (const KanaForm* k = (c >= 0x3000 && c <= 0x30FF) ? FindKana(c) : nullptr) {
            out.push_back(static_cast<wchar_t>(k->half));
            if (k->mark)
                out.push_back(static_cast<wchar_t>(k->mark));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void ToHalfWidthUpperInto(std::wstring_view text, std::wstring& out)
{
    out.clear();
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c < 0x80) {
            out.push_back(UpperOf(c));
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            out.push_back(UpperOf(static_cast<wchar_t>(c - 0xFEE0)));
        } else if (c == 0x3000) {
            out.push_back(L' ');
        } else if (c == 0xFFE5) {
            out.push_back(UpperOf(0xA5));
        } else if (c == 0xFFE0) {
            out.push_back(UpperOf(0xA2));
        } else if (c == 0xFFE1) {
            out.push_back(UpperOf(0xA3));
        } else if (c == 0xFFE2) {
            out.push_back(UpperOf(0xAC));
        } else if (const KanaForm* k = (c >= 0x3000 && c <= 0x30FF) ? FindKana(c) : nullptr) {
            out.push_back(UpperOf(static_cast<wchar_t>(k->half)));
            if (k->mark)
                out.push_back(UpperOf(static_cast<wchar_t>(k->mark)));
        } else {
            out.push_back(UpperOf(c));
        }
    }
}

std::wstring ToUpperSimple(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = UpperOf(c);
    return out;
}
