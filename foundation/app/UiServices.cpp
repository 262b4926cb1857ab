#include "foundation/app/UiServices.h"

#include <atomic>

namespace {
std::atomic<UiServices*> g_services{nullptr};
}

UiServices* GetUiServices()
{
    return g_services.load(std::memory_order_acquire);
}

void SetUiServices(UiServices* services)
{
    g_services.store(services, std::memory_order_release);
}
