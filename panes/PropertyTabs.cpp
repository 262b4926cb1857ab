/*
 * Turns a tab setting into the pages and captions of either kind of dialog. ApplyTabMask limits
 * the setting to the bits the kind may use, and PagesForMask filters the static table by such a
 * mask, so the table's order decides the tab order. The other functions work out the attachment
 * caption, the dialog for a selection and the tab that takes the focus, from their arguments
 * alone.
 */
#include "panes/PropertyTabs.h"

#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"
#include "model/Task.h"

namespace property {

const std::vector<PageSpec>& PageTable(Kind kind)
{
    // Bit 0x4 of the task property is never used; bits 0x2 and 0x40 are
    // independent pages with the same caption.
    static const std::vector<PageSpec> task = {
        {kPageBasic, 141, Placement::Direct, 0, L"基本\u3000", L"基本"},
        {kPageDateTime, 142, Placement::Hosted, 256, L"予定\u3000", L"CPropPageDateTime"},
        {kPagePlan, 151, Placement::Hosted, 256, L"予定\u3000", L"CPropPageDateTimePlan"},
        {kPageActual, 152, Placement::Hosted, 257, L"実績\u3000", L"CPropPageDateTimeAct"},
        {kPageMisc, 5112, Placement::Hosted, 257, L"詳細\u3000", L"CPropPageMisc"},
        {kPageAttachment, 5113, Placement::Direct, 0, L"添付\u3000", L"添付"},
        {kPageDetails, 5105, Placement::Hosted, 259, L"表\u3000", L"CPropPageDetails"},
    };
    static const std::vector<PageSpec> file = {
        {kPageFile, 5107, Placement::Hosted, 272, L"ファイル\u3000", L"CPropPageFile"},
        {kPageMisc, 5112, Placement::Hosted, 273, L"詳細\u3000", L"CPropPageMisc"},
    };
    return kind == Kind::Task ? task : file;
}

// Each value is the sum of the bits in that kind's table. A page added to a table needs its bit
// here too, or ApplyTabMask strips it.
uint32_t DefaultTabMask(Kind kind) { return kind == Kind::Task ? 0xFBu : 0x9u; }

// The default setting 0x1B stays 0x1B for the task property and becomes 0x9 for the file property.
// A setting of 0 still leaves 0x1, the first page of either table.
uint32_t ApplyTabMask(uint32_t setting, Kind kind) { return (setting | 0x1u) & DefaultTabMask(kind); }

uint32_t ReadTabSetting(const CProfile& profile) { return profile.Get(keys::PropertyTab); }

std::vector<PageSpec> PagesForMask(Kind kind, uint32_t mask)
{
    std::vector<PageSpec> pages;
    for (const PageSpec& spec : PageTable(kind))
        if ((mask & spec.bit) != 0)
            pages.push_back(spec);
    return pages;
}

std::vector<std::wstring> TabCaptions(Kind kind, uint32_t mask)
{
    std::vector<std::wstring> captions;
    for (const PageSpec& spec : PagesForMask(kind, mask))
        captions.emplace_back(spec.caption);
    // The index of this tab equals the number of pages: 2 for the file property with mask 0x9.
    captions.emplace_back(kOptionsTabCaption);
    return captions;
}

std::wstring AttachmentTabCaption(size_t attachmentCount)
{
    if (attachmentCount == 0)
        return L"添付\u3000";
    return L"添付(" + FormatInt(static_cast<long long>(attachmentCount)) + L")\u3000";
}

std::wstring AttachmentTabCaption(const CVornDoc* doc)
{
    const CTask* task = doc != nullptr ? doc->GetSelectedTask() : nullptr;
    return AttachmentTabCaption(task != nullptr ? task->attachments.size() : 0);
}

int ChooseProperty(const CVornDoc* doc)
{
    const CTask* task = doc != nullptr ? doc->GetSelectedTask() : nullptr;
    if (task == nullptr)
        return -1;
    // Without the test for a root, a task with no parent would match a null root and pass for a
    // file node.
    if (doc->root && task != doc->root.get() && task->parent == doc->root.get())
        return kFileProperty;
    return kTaskProperty;
}

int FocusTarget(int currentTab, int pageCount, int focusedPage, bool nextPage)
{
    if (pageCount <= 0)
        return -1;
    // With 3 pages and the focus on page 2, the next-page move gives 0. A current tab of 3 is the
    // options tab, so without a focused page the answer is 0 as well.
    if (focusedPage >= 0 && focusedPage < pageCount)
        return nextPage ? (focusedPage + 1) % pageCount : focusedPage;
    return currentTab >= 0 && currentTab < pageCount ? currentTab : 0;
}

} // namespace property
