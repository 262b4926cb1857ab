#include "shell/frame/FrameTitle.h"

#include "foundation/app/SystemInfo.h"

namespace frame {

std::wstring FrameTitleText(bool hasDocument, const std::wstring& title, bool modified, bool readOnly)
{
    if (!hasDocument || title.empty())
        return kProductName;
    std::wstring text = title;
    if (modified)
        text += L" *";
    if (readOnly)
        text += L" [読み取り専用]";
    return text + L" - " + kProductName;
}

} // namespace frame
