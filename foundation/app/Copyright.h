// The program's one-line copyright notice, the same on the splash, in the
// About box and on the system page of the options.
#pragma once

inline constexpr wchar_t kCopyrightNotice[] = L"Copyright \u00A9 2005-2025 Kestrovia Co., Ltd. All rights reserved.";
