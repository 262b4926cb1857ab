/*
 * Gathers the help menu's addresses from the settings and builds a form's address with the system
 * information's first line as its query.
 */
#include "shell/frame/WebPages.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/TextHelpers.h"

namespace frame {

namespace {

// The product site; the paths below it are fixed.
constexpr wchar_t kSite[] = L"https://vorn.example.jp";

} // namespace

WebPages ReadWebPages(const CProfile& profile)
{
    WebPages pages;
    pages.home_page = profile.Get(keys::WebHomePage);
    pages.contact_form = profile.Get(keys::WebContactForm);
    pages.crash_log_form = profile.Get(keys::WebCrashLogForm);
    return pages;
}

std::wstring SystemInfoLine()
{
    const std::wstring& info = GetSystemInfoText();
    // Stops at whichever of CR or LF comes first; a text without either is used whole.
    const size_t end = info.find_first_of(L"\r\n");
    return end == std::wstring::npos ? info : info.substr(0, end);
}

std::wstring FormAddress(const std::wstring& form, const std::wstring& line)
{
    // UrlEncode works in place, so it gets a copy; the form's address itself is not encoded.
    std::wstring encoded = line;
    UrlEncode(encoded);
    return form + L"?vi=" + encoded;
}

} // namespace frame
