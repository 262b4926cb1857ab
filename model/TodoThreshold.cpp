/*
 * Holds one process-wide code in an atomic and maps codes to days; code 5 gives (5 - 3) * 7 = 14.
 */
#include "model/TodoThreshold.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_todoThreshold{0};
}

int32_t GetTodoThreshold() { return g_todoThreshold.load(); }

void SetTodoThreshold(int32_t code) { g_todoThreshold.store(code); }

int32_t TodoThresholdDays(int32_t code)
{
    if (code == 8)
        return -1;
    if (code < 4)
        return code;
    return (code - 3) * 7;
}
