/*
 * Forwards application notifications to one process-wide main window target. The Notify functions
 * go through SendToMain, which calls the target directly on the caller's thread and returns its
 * answer, or 0 while no target is set.
 */
#include "foundation/app/AppMessages.h"

#include <atomic>

namespace {

std::atomic<AppMessageTarget*> g_mainWindow{nullptr};

intptr_t SendToMain(uint32_t message, const void* sender, intptr_t lParam)
{
    // Loaded once, so the null test and the call use the same pointer.
    AppMessageTarget* target = GetMainWindowTarget();
    if (!target)
        return 0;
    return target->SendAppMessage(message, reinterpret_cast<uintptr_t>(sender), lParam);
}

} // namespace

AppMessageTarget* GetMainWindowTarget()
{
    return g_mainWindow.load(std::memory_order_acquire);
}

void SetMainWindowTarget(AppMessageTarget* target)
{
    // Pairs with the acquire load: a thread that sees the pointer also sees the writes made before
    // it was set.
    g_mainWindow.store(target, std::memory_order_release);
}

namespace VornApp {

intptr_t NotifySelectionChanged(const void* sender)
{
    return SendToMain(UM_SELECTION_CHANGED, sender, 0);
}

intptr_t NotifySelectionChangedEx(const void* sender, intptr_t flags)
{
    return SendToMain(UM_SELECTION_CHANGED, sender, flags);
}

intptr_t NotifyCursorMoved(const void* sender)
{
    return SendToMain(UM_CURSOR_MOVED, sender, 0);
}

intptr_t NotifySelectFileTab(const void* sender, int tabIndex, uint32_t origin)
{
    // Tab index in the low 16 bits, origin in the high ones: tab 3 with origin 0x20000 gives
    // 0x20003.
    uint32_t param = (static_cast<uint32_t>(tabIndex) & 0xFFFFu) | (origin & 0xFFFF0000u);
    return SendToMain(UM_SELECT_FILE_TAB, sender, static_cast<intptr_t>(param));
}

intptr_t NotifyDocumentSaved(const void* sender)
{
    return SendToMain(UM_DOCUMENT_SAVED, sender, 0);
}

} // namespace VornApp
