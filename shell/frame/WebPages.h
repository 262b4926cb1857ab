// The web pages the frame's help menu opens: their addresses come from the
// settings ([Web] "HomePage", "ContactForm", "CrashLogForm"); the forms get
// the program's system-information line, URL-encoded in code page 932, as
// "?vi=". Only https addresses are ever opened (the shell host checks).
#pragma once

#include <string>

class CProfile;

namespace frame {

inline constexpr int kIdHomePage = 32861;
inline constexpr int kIdContactForm = 32942;
inline constexpr int kIdCrashLogForm = 33176;

struct WebPages {
    std::wstring home_page;
    std::wstring contact_form;
    std::wstring crash_log_form;
};
// The addresses from the settings; each defaults to the product site with
// the page's fixed path.
WebPages ReadWebPages(const CProfile& profile);
// The first line of the system information.
std::wstring SystemInfoLine();
// The form's address with "?vi=" and the line URL-encoded in code page 932.
std::wstring FormAddress(const std::wstring& form, const std::wstring& line);

} // namespace frame
