#include "shell/frame/FrameTitle.h"

#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"

namespace frame {

std::wstring FrameTitleText(bool hasDocument, const std::wstring& title, bool modified, bool readOnly)
{
    // A portable start names itself so in the title as everywhere.
    const std::wstring product = VornApp::AddPortableSuffix(kProductName);
    if (!hasDocument || title.empty())
        return product;
    std::wstring text = title;
    if (modified)
        text += L" *";
    if (readOnly)
        text += L" [読み取り専用]";
    return text + L" - " + product;
}

} // namespace frame
