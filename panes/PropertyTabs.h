// The widget-free rules of the property pane: which pages a property dialog
// builds for the tab mask of [Property] "Tab", their captions and hosts, the
// attachment tab's caption, the choice between the task and the file
// property for the document's selection, and the focus movement between the
// pages. CProperty and CPropertySelector apply them to their widgets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CProfile;
class CVornDoc;

namespace property {

enum class Kind { Task, File };
// A page sits directly in the property dialog or in a scroll host.
enum class Placement { Direct, Hosted };

struct PageSpec {
    uint32_t bit;
    int dialog_id;
    Placement placement;
    int host_id;              // the scroll host's control id; 0 for a direct page
    const wchar_t* caption;   // the tab's caption (ends with U+3000)
    const wchar_t* name;      // the page's window text ("基本"), or its class's name
};

// Indices of the selector's two dialogs.
inline constexpr int kTaskProperty = 0;
inline constexpr int kFileProperty = 1;

inline constexpr uint32_t kPageBasic = 0x1;
inline constexpr uint32_t kPageDateTime = 0x2;
inline constexpr uint32_t kPageMisc = 0x8;
inline constexpr uint32_t kPageAttachment = 0x10;
inline constexpr uint32_t kPageDetails = 0x20;
inline constexpr uint32_t kPagePlan = 0x40;
inline constexpr uint32_t kPageActual = 0x80;
inline constexpr uint32_t kPageFile = 0x1;

// The tab behind the pages that opens the options.
inline constexpr const wchar_t* kOptionsTabCaption = L"＋";
// [Property] "Tab" when the key is missing.
inline constexpr uint32_t kDefaultTabSetting = 0x1B;

// The pages a dialog may build, in creation and tab order.
const std::vector<PageSpec>& PageTable(Kind kind);
// The bits a dialog may build: 0xFB for the task property, 9 for the file's.
uint32_t DefaultTabMask(Kind kind);
// The mask applied for a setting: bit 0x1 always, bits outside the
// dialog's default never.
uint32_t ApplyTabMask(uint32_t setting, Kind kind);
// [Property] "Tab" of the store read as hexadecimal, 0x1B when missing.
uint32_t ReadTabSetting(const CProfile& profile);
// The entries of the table whose bit is in the mask, in table order.
std::vector<PageSpec> PagesForMask(Kind kind, uint32_t mask);
// The tab captions of a mask: the pages' and "＋" behind them.
std::vector<std::wstring> TabCaptions(Kind kind, uint32_t mask);

// "添付　", or "添付(n)　" when the task has attachments.
std::wstring AttachmentTabCaption(size_t attachmentCount);
// The attachment caption for the document's first selected task (the
// first also when several are selected).
std::wstring AttachmentTabCaption(const CVornDoc* doc);

// The dialog for the document's selection: the file property for a file
// node (a child of the root), the task property for anything else (the root
// included); -1 (keep the one shown) for an empty selection or no document.
int ChooseProperty(const CVornDoc* doc);

// The tab a focus movement selects among pageCount pages: the one after the
// page that holds the focus (wrapping) for the next-page move, that page
// itself for the into-page move; without a page holding the focus the
// current tab, or 0 when that is not a page. -1 when there are no pages.
int FocusTarget(int currentTab, int pageCount, int focusedPage, bool nextPage);

} // namespace property
