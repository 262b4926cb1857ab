/*
 * Writes time-stamped trace lines to a ring of size-limited files and turns window message numbers
 * into readable text. A line goes from write or write_at through compose, which builds the whole
 * text, to write_line, which gets a stream from get_file and decides whether to flush. The vwrite
 * pair holds the lock along that path, and the private helpers rely on it. Nothing is logged until
 * open has run, and a failed fopen switches logging off until the next open. ScopeTrace drives the
 * shared depth counter that indents the lines.
 */
#include "foundation/base/LogFile.h"

#include "foundation/base/Clock.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Cp932Text.h"
#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// ---- window messages -----------------------------------------------------------

struct MessageName {
    uint32_t number;
    // Points to a string literal, so what WindowMessageName hands out stays valid for the whole
    // run.
    const char* name;
};

// Ascending by number.
const MessageName kMessageNames[] = {
    {0x0000, "WM_NULL"}, {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"},
    {0x0005, "WM_SIZE"}, {0x0006, "WM_ACTIVATE"}, {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"},
    {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"}, {0x000C, "WM_SETTEXT"}, {0x000D, "WM_GETTEXT"},
    {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"}, {0x0010, "WM_CLOSE"}, {0x0012, "WM_QUIT"},
    {0x0014, "WM_ERASEBKGND"}, {0x0015, "WM_SYSCOLORCHANGE"}, {0x0018, "WM_SHOWWINDOW"},
    {0x001A, "WM_WININICHANGE"}, {0x001B, "WM_DEVMODECHANGE"}, {0x001C, "WM_ACTIVATEAPP"},
    {0x001D, "WM_FONTCHANGE"}, {0x001E, "WM_TIMECHANGE"}, {0x001F, "WM_CANCELMODE"},
    {0x0020, "WM_SETCURSOR"}, {0x0021, "WM_MOUSEACTIVATE"}, {0x0022, "WM_CHILDACTIVATE"},
    {0x0023, "WM_QUEUESYNC"}, {0x0024, "WM_GETMINMAXINFO"}, {0x0026, "WM_PAINTICON"},
    {0x0027, "WM_ICONERASEBKGND"}, {0x0028, "WM_NEXTDLGCTL"}, {0x002A, "WM_SPOOLERSTATUS"},
    {0x002B, "WM_DRAWITEM"}, {0x002C, "WM_MEASUREITEM"}, {0x002D, "WM_DELETEITEM"},
    {0x002E, "WM_VKEYTOITEM"}, {0x002F, "WM_CHARTOITEM"}, {0x0030, "WM_SETFONT"}, {0x0031, "WM_GETFONT"},
    {0x0032, "WM_SETHOTKEY"}, {0x0033, "WM_GETHOTKEY"}, {0x0037, "WM_QUERYDRAGICON"},
    {0x0039, "WM_COMPAREITEM"}, {0x0041, "WM_COMPACTING"}, {0x0044, "WM_COMMNOTIFY"},
    {0x0046, "WM_WINDOWPOSCHANGING"}, {0x0047, "WM_WINDOWPOSCHANGED"}, {0x0048, "WM_POWER"},
    {0x004A, "WM_COPYDATA"}, {0x004B, "WM_CANCELJOURNAL"}, {0x004E, "WM_NOTIFY"},
    {0x0050, "WM_INPUTLANGCHANGEREQUEST"}, {0x0051, "WM_INPUTLANGCHANGE"}, {0x0052, "WM_TCARD"},
    {0x0053, "WM_HELP"}, {0x0054, "WM_USERCHANGED"}, {0x0055, "WM_NOTIFYFORMAT"},
    {0x007B, "WM_CONTEXTMENU"}, {0x007C, "WM_STYLECHANGING"}, {0x007D, "WM_STYLECHANGED"},
    {0x007E, "WM_DISPLAYCHANGE"}, {0x007F, "WM_GETICON"}, {0x0080, "WM_SETICON"},
    {0x0081, "WM_NCCREATE"}, {0x0082, "WM_NCDESTROY"}, {0x0083, "WM_NCCALCSIZE"},
    {0x0084, "WM_NCHITTEST"}, {0x0085, "WM_NCPAINT"}, {0x0086, "WM_NCACTIVATE"},
    {0x0087, "WM_GETDLGCODE"}, {0x0090, "WM_UAHDESTROYWINDOW"}, {0x0091, "WM_UAHDRAWMENU"},
    {0x0092, "WM_UAHDRAWMENUITEM"}, {0x0093, "WM_UAHINITMENU"}, {0x0094, "WM_UAHMEASUREMENUITEM"},
    {0x0095, "WM_UAHNCPAINTMENUPOPUP"}, {0x00A0, "WM_NCMOUSEMOVE"}, {0x00A1, "WM_NCLBUTTONDOWN"},
    {0x00A2, "WM_NCLBUTTONUP"}, {0x00A3, "WM_NCLBUTTONDBLCLK"}, {0x00A4, "WM_NCRBUTTONDOWN"},
    {0x00A5, "WM_NCRBUTTONUP"}, {0x00A6, "WM_NCRBUTTONDBLCLK"}, {0x00A7, "WM_NCMBUTTONDOWN"},
    {0x00A8, "WM_NCMBUTTONUP"}, {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x00AB, "WM_NCXBUTTONDOWN"},
    {0x00AC, "WM_NCXBUTTONUP"}, {0x00AD, "WM_NCXBUTTONDBLCLK"}, {0x00FE, "WM_INPUT_DEVICE_CHANGE"},
    {0x00FF, "WM_INPUT"}, {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"}, {0x0102, "WM_CHAR"},
    {0x0103, "WM_DEADCHAR"}, {0x0104, "WM_SYSKEYDOWN"}, {0x0105, "WM_SYSKEYUP"}, {0x0106, "WM_SYSCHAR"},
    {0x0107, "WM_SYSDEADCHAR"}, {0x0109, "WM_UNICHAR"}, {0x010D, "WM_IME_STARTCOMPOSITION"},
    {0x010E, "WM_IME_ENDCOMPOSITION"}, {0x010F, "WM_IME_COMPOSITION"}, {0x0110, "WM_INITDIALOG"},
    {0x0111, "WM_COMMAND"}, {0x0112, "WM_SYSCOMMAND"}, {0x0113, "WM_TIMER"}, {0x0114, "WM_HSCROLL"},
    {0x0115, "WM_VSCROLL"}, {0x0116, "WM_INITMENU"}, {0x0117, "WM_INITMENUPOPUP"},
    {0x0119, "WM_GESTURE"}, {0x011A, "WM_GESTURENOTIFY"}, {0x011F, "WM_MENUSELECT"},
    {0x0120, "WM_MENUCHAR"}, {0x0121, "WM_ENTERIDLE"}, {0x0122, "WM_MENURBUTTONUP"},
    {0x0123, "WM_MENUDRAG"}, {0x0124, "WM_MENUGETOBJECT"}, {0x0125, "WM_UNINITMENUPOPUP"},
    {0x0126, "WM_MENUCOMMAND"}, {0x0127, "WM_CHANGEUISTATE"}, {0x0128, "WM_UPDATEUISTATE"},
    {0x0129, "WM_QUERYUISTATE"}, {0x0132, "WM_CTLCOLORMSGBOX"}, {0x0133, "WM_CTLCOLOREDIT"},
    {0x0134, "WM_CTLCOLORLISTBOX"}, {0x0135, "WM_CTLCOLORBTN"}, {0x0136, "WM_CTLCOLORDLG"},
    {0x0137, "WM_CTLCOLORSCROLLBAR"}, {0x0138, "WM_CTLCOLORSTATIC"}, {0x01E1, "MN_GETHMENU"},
    {0x0200, "WM_MOUSEMOVE"}, {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"},
    {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"}, {0x0205, "WM_RBUTTONUP"},
    {0x0206, "WM_RBUTTONDBLCLK"}, {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"},
    {0x0209, "WM_MBUTTONDBLCLK"}, {0x020A, "WM_MOUSEWHEEL"}, {0x020B, "WM_XBUTTONDOWN"},
    {0x020C, "WM_XBUTTONUP"}, {0x020D, "WM_XBUTTONDBLCLK"}, {0x0210, "WM_PARENTNOTIFY"},
    {0x0211, "WM_ENTERMENULOOP"}, {0x0212, "WM_EXITMENULOOP"}, {0x0213, "WM_NEXTMENU"},
    {0x0214, "WM_SIZING"}, {0x0215, "WM_CAPTURECHANGED"}, {0x0216, "WM_MOVING"},
    {0x0218, "WM_POWERBROADCAST"}, {0x0220, "WM_MDICREATE"}, {0x0221, "WM_MDIDESTROY"},
    {0x0222, "WM_MDIACTIVATE"}, {0x0223, "WM_MDIRESTORE"}, {0x0224, "WM_MDINEXT"},
    {0x0225, "WM_MDIMAXIMIZE"}, {0x0226, "WM_MDITILE"}, {0x0227, "WM_MDICASCADE"},
    {0x0228, "WM_MDIICONARRANGE"}, {0x0229, "WM_MDIGETACTIVE"}, {0x0230, "WM_MDISETMENU"},
    {0x0231, "WM_ENTERSIZEMOVE"}, {0x0232, "WM_EXITSIZEMOVE"}, {0x0233, "WM_DROPFILES"},
    {0x0234, "WM_MDIREFRESHMENU"}, {0x0240, "WM_TOUCH"}, {0x0281, "WM_IME_SETCONTEXT"},
    {0x0282, "WM_IME_NOTIFY"}, {0x0283, "WM_IME_CONTROL"}, {0x0284, "WM_IME_COMPOSITIONFULL"},
    {0x0285, "WM_IME_SELECT"}, {0x0286, "WM_IME_CHAR"}, {0x0288, "WM_IME_REQUEST"},
    {0x0290, "WM_IME_KEYDOWN"}, {0x0291, "WM_IME_KEYUP"}, {0x02A0, "WM_NCMOUSEHOVER"},
    {0x02A1, "WM_MOUSEHOVER"}, {0x02A2, "WM_NCMOUSELEAVE"}, {0x02A3, "WM_MOUSELEAVE"},
    {0x02B1, "WM_WTSSESSION_CHANGE"}, {0x02C0, "WM_TABLET_FIRST"}, {0x02DF, "WM_TABLET_LAST"},
    {0x0300, "WM_CUT"}, {0x0301, "WM_COPY"}, {0x0302, "WM_PASTE"}, {0x0303, "WM_CLEAR"},
    {0x0304, "WM_UNDO"}, {0x0305, "WM_RENDERFORMAT"}, {0x0306, "WM_RENDERALLFORMATS"},
    {0x0307, "WM_DESTROYCLIPBOARD"}, {0x0308, "WM_DRAWCLIPBOARD"}, {0x0309, "WM_PAINTCLIPBOARD"},
    {0x030A, "WM_VSCROLLCLIPBOARD"}, {0x030B, "WM_SIZECLIPBOARD"}, {0x030C, "WM_ASKCBFORMATNAME"},
    {0x030D, "WM_CHANGECBCHAIN"}, {0x030E, "WM_HSCROLLCLIPBOARD"}, {0x030F, "WM_QUERYNEWPALETTE"},
    {0x0310, "WM_PALETTEISCHANGING"}, {0x0311, "WM_PALETTECHANGED"}, {0x0312, "WM_HOTKEY"},
    {0x0317, "WM_PRINT"}, {0x0318, "WM_PRINTCLIENT"}, {0x0319, "WM_APPCOMMAND"},
    {0x031A, "WM_THEMECHANGED"}, {0x031D, "WM_CLIPBOARDUPDATE"}, {0x031E, "WM_DWMCOMPOSITIONCHANGED"},
    {0x031F, "WM_DWMNCRENDERINGCHANGED"}, {0x0320, "WM_DWMCOLORIZATIONCOLORCHANGED"},
    {0x0321, "WM_DWMWINDOWMAXIMIZEDCHANGE"}, {0x0326, "WM_DWMSENDICONICLIVEPREVIEWBITMAP"},
    {0x033F, "WM_GETTITLEBARINFOEX"}, {0x0358, "WM_HANDHELDFIRST"}, {0x035F, "WM_HANDHELDLAST"},
    {0x0360, "WM_QUERYAFXWNDPROC"}, {0x0361, "WM_SIZEPARENT"}, {0x0362, "WM_SETMESSAGESTRING"},
    {0x0363, "WM_IDLEUPDATECMDUI"}, {0x0364, "WM_INITIALUPDATE"}, {0x0365, "WM_COMMANDHELP"},
    {0x0366, "WM_HELPHITTEST"}, {0x0367, "WM_EXITHELPMODE"}, {0x0368, "WM_RECALCPARENT"},
    {0x0369, "WM_SIZECHILD"}, {0x036A, "WM_KICKIDLE"}, {0x036B, "WM_QUERYCENTERWND"},
    {0x036C, "WM_DISABLEMODAL"}, {0x036D, "WM_FLOATSTATUS"}, {0x036E, "WM_ACTIVATETOPLEVEL"},
    {0x036F, "WM_RESERVED_036F"}, {0x0370, "WM_RESERVED_0370"}, {0x0371, "WM_RESERVED_0371"},
    {0x0372, "WM_RESERVED_0372"}, {0x0380, "WM_PENWINFIRST"}, {0x038F, "WM_PENWINLAST"},
};

// Messages too frequent to log.
const uint32_t kSkippedMessages[] = {
    0x0020, // WM_SETCURSOR
    0x0084, // WM_NCHITTEST
    0x00A0, // WM_NCMOUSEMOVE
    0x0113, // WM_TIMER
    0x0121, // WM_ENTERIDLE
    0x0200, // WM_MOUSEMOVE
    0x0210, // WM_PARENTNOTIFY
    0x0362, // WM_SETMESSAGESTRING
    0x0363, // WM_IDLEUPDATECMDUI
    0x8006, // UM_TIMER_TICK
    0x8025, // UM_IDLE
};

constexpr uint32_t kWmApp = 0x8000;

// Not owned: SetAppLog only stores the pointer, so the log must outlive its users.
std::atomic<app::logfile*> g_appLog{nullptr};

} // namespace

const char* WindowMessageName(uint32_t message)
{
    // Finds the first entry not below the number, which need not be a match: 0x0004 lands on
    // 0x0005, so the numbers are compared before the name is used.
    auto it = std::lower_bound(std::begin(kMessageNames), std::end(kMessageNames), message,
                               [](const MessageName& m, uint32_t n) { return m.number < n; });
    if (it == std::end(kMessageNames) || it->number != message)
        return nullptr;
    return it->name;
}

size_t WindowMessageNameCount()
{
    return std::size(kMessageNames);
}

namespace app {

logfile::logfile() = default;

logfile::~logfile()
{
    CriticalSectionLock guard(lock_);
    close_file();
}

void logfile::open(const std::wstring& folder, const std::wstring& name)
{
    open_narrow(NativePath(folder), NativePath(name));
}

// Creates no log file yet; get_file does that when the first line comes. A second call moves the
// log: the old file is closed first, and size and depth start afresh.
void logfile::open_narrow(const std::string& folder, const std::string& name)
{
    CriticalSectionLock guard(lock_);
    close_file();
    // The added slash goes to this call only. baseName_ joins both texts as they are, so folder
    // "/a/b" and name "x" would give "/a/bx_0.log".
    CreatePathFolderA(folder.empty() || folder.back() == '/' ? folder : folder + "/");
    baseName_ = folder + name;
    indexStore_ = inifile();
    indexStore_.Load(index_path());
    // The remainder forces any stored number into 0 to 2: 5 becomes 2, and -1 becomes 4294967295
    // and then 0.
    index_ = static_cast<uint32_t>(indexStore_.GetInt("", "index")) % kFileCount;
    sizeLimit_ = kSizeLimit;
    fileCount_ = kFileCount;
    size_ = 0;
    depth_.store(0, std::memory_order_relaxed);
    enabled_ = true;
}

bool logfile::enabled() const
{
    CriticalSectionLock guard(lock_);
    return enabled_;
}

uint32_t logfile::index() const
{
    CriticalSectionLock guard(lock_);
    return index_;
}

std::string logfile::base_name() const
{
    CriticalSectionLock guard(lock_);
    return baseName_;
}

std::string logfile::file_path(uint32_t index) const
{
    return baseName_ + AFormat("_%d.log", static_cast<int>(index));
}

std::string logfile::index_path() const
{
    return baseName_ + ".ini";
}

// Expects the lock to be held. fclose writes out what a burst left in the stdio buffer, so no line
// is waiting afterwards.
void logfile::close_file()
{
    unflushed_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void logfile::write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwrite(format, args);
    va_end(args);
}

void logfile::write_at(const char* sourcePath, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwrite_at(sourcePath, line, format, args);
    va_end(args);
}

void logfile::vwrite(const char* format, va_list args)
{
    // Held from the time stamp to the write, so lines of several threads stay whole and in the
    // order they were stamped.
    CriticalSectionLock guard(lock_);
    if (!enabled_)
        return;
    write_line(compose(nullptr, 0, format, args));
}

void logfile::vwrite_at(const char* sourcePath, int line, const char* format, va_list args)
{
    CriticalSectionLock guard(lock_);
    if (!enabled_)
        return;
    // A null path becomes an empty one, because compose takes null as the sign to leave out the
    // position.
    write_line(compose(sourcePath ? sourcePath : "", line, format, args));
}

// Builds the complete line first, so that get_file can be told its exact size. On 7 March at
// 09:05:02 and depth 1 the result is "03/07 09:05:02", two tabs, the position if wanted, the
// message and a newline.
std::string logfile::compose(const char* sourcePath, int line, const char* format, va_list args) const
{
    LocalDateTime now = LocalNow();
    std::string text = AFormat("%02d/%02d %02d:%02d:%02d\t", now.month, now.day, now.hour, now.minute, now.second);
    int32_t d = depth_.load(std::memory_order_relaxed);
    // The indent stops at 19 tabs. Zero or less adds none; the count drops below zero when
    // open_narrow resets it inside a live ScopeTrace.
    if (d > 0)
        text.append(static_cast<size_t>(std::min<int32_t>(d, 19)), '\t');
    if (sourcePath)
        text += AFormat("%s(%d) ", Cp932AsciiLower(GetPathTitleA(sourcePath)).c_str(), line);
    // Only the message is cut; the newline follows afterwards, so even an overlong message ends
    // its line.
    text += Cp932Cut(AFormatV(format, args), kMaxMessageBytes);
    text += '\n';
    return text;
}

// Tries a line up to three times, since a failed write or flush closes the file and the next
// get_file opens it again. After three such failures the line is dropped, yet logging stays on.
void logfile::write_line(const std::string& line)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        FILE* f = get_file(static_cast<uint32_t>(line.size()));
        if (!f)
            return;
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
            // Reopening measures the file anew, which replaces a size that already counted this
            // line.
            close_file();
            continue;
        }
        const uint64_t second = TickCountMs() / 1000;
        // A new second refills the budget. Flushing its first line also pushes out lines still
        // buffered from before, because they share one stream.
        if (second != flush_second_) {
            flush_second_ = second;
            flushed_in_second_ = 0;
        }
        // The first 64 lines of a second are flushed one by one; from the 65th on they are left to
        // the stdio buffer, which spares a flush per line.
        if (flushed_in_second_ >= kFlushBudget) {
            unflushed_ = true;
            return;
        }
        ++flushed_in_second_;
        unflushed_ = false;
        if (std::fflush(f) == 0)
            return;
        close_file();
    }
}

void logfile::flush()
{
    CriticalSectionLock guard(lock_);
    if (file_ && unflushed_)
        std::fflush(file_);
    unflushed_ = false;
}

// Returns a stream with room for n more bytes and counts them at once, opening or rotating as
// needed. Null means that logging is off, possibly because a file could not be opened just now.
FILE* logfile::get_file(uint32_t n)
{
    if (!enabled_)
        return nullptr;
    if (!file_) {
        // The lines may quote the user's tasks: the log is its owner's alone.
        vt::PreparePrivateFile(file_path(index_));
        // Append mode keeps the lines of an earlier run, and "e" closes the descriptor in programs
        // started through exec.
        file_ = std::fopen(file_path(index_).c_str(), "a+be");
        if (!file_) {
            enabled_ = false;
            return nullptr;
        }
        // An append stream may start out at position 0, so the length is read only after seeking
        // to the end. A failed ftell gives -1, which counts as empty.
        std::fseek(file_, 0, SEEK_END);
        long length = std::ftell(file_);
        size_ = length > 0 ? static_cast<uint32_t>(length) : 0;
    }
    // The sum is taken in 64 bits so that it cannot wrap. After 16300 bytes a line of 84 still
    // fits exactly, while one of 85 moves on to the next file.
    if (static_cast<uint64_t>(size_) + n > sizeLimit_) {
        close_file();
        // File 0 follows file 2. The number is saved so that the next open resumes with the file
        // in use.
        index_ = (index_ + 1) % fileCount_;
        indexStore_.SetInt("", "index", static_cast<int32_t>(index_));
        indexStore_.Save(index_path());
        vt::PreparePrivateFile(file_path(index_));
        // Truncates, unlike the first open: the file reached by rotation may hold lines of an
        // earlier round, which make way here.
        file_ = std::fopen(file_path(index_).c_str(), "wbe");
        size_ = 0;
        if (!file_) {
            enabled_ = false;
            return nullptr;
        }
    }
    size_ += n;
    return file_;
}

// The order of the cases matters. Skipped numbers come first because 0x8006 and 0x8025 lie inside
// the WM_APP range, and names come before the WM_AFX range because 0x0360 to 0x0372 have entries
// of their own. So 0x8005 gives "WM_APP+5", 0x0373 gives "WM_AFX+19" and 0x0400 gives
// "UNKNOWN(0400)", each followed by both parameters in hex.
std::string logfile::message_text(uint32_t m, uintptr_t wParam, intptr_t lParam)
{
    if (std::find(std::begin(kSkippedMessages), std::end(kSkippedMessages), m) != std::end(kSkippedMessages))
        return std::string();
    // The parameters are shown as the 32-bit values the message protocol
    // carries.
    unsigned w = static_cast<unsigned>(wParam);
    unsigned l = static_cast<unsigned>(static_cast<uintptr_t>(lParam));
    if (m >= kWmApp && m <= kWmApp + 49)
        return AFormat("WM_APP+%d %x %x", static_cast<int>(m - kWmApp), w, l);
    if (const char* name = WindowMessageName(m))
        return AFormat("%s %x %x", name, w, l);
    if (m >= 0x0360 && m <= 0x037F)
        return AFormat("WM_AFX+%d %x %x", static_cast<int>(m - 0x0360), w, l);
    return AFormat("UNKNOWN(%04x) %x %x", m, w, l);
}

void logfile::write_message(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::string text = message_text(message, wParam, lParam);
    if (!text.empty())
        write("%s", text.c_str());
}

logfile* GetAppLog()
{
    return g_appLog.load(std::memory_order_acquire);
}

void SetAppLog(logfile* log)
{
    // Pairs with the acquire in GetAppLog: a thread that sees the pointer also sees the log as it
    // was set up before this call.
    g_appLog.store(log, std::memory_order_release);
}

} // namespace app

// Keeps the name pointer without copying the text, so the text must live as long as the object, as
// a string literal does.
ScopeTrace::ScopeTrace(app::logfile* log, const char* name)
    : log_(log), name_(name ? name : ""), start_(static_cast<uint32_t>(TickCountMs()))
{
    if (!log_)
        return;
    // Written before the depth rises, as the closing line is written after it falls, so both stand
    // at the same indent.
    log_->write("%s {", name_);
    log_->raise_depth();
}

ScopeTrace::~ScopeTrace()
{
    if (!log_)
        return;
    log_->lower_depth();
    // Unsigned 32-bit subtraction stays right when the tick wraps in between: from 0xFFFFFFF0 to
    // 0x00000010 is 32 ms.
    uint32_t elapsed = static_cast<uint32_t>(TickCountMs()) - start_;
    log_->write("} %lums", static_cast<unsigned long>(elapsed));
}
