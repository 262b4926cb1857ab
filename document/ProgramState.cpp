/*
 * One atomic flag, false at start, is read and written through three free functions.
 */
#include "document/ProgramState.h"

#include <atomic>

namespace {
std::atomic<bool> g_programReady{false};
}

bool IsProgramReady() { return g_programReady.load(); }
void SetProgramReady() { g_programReady.store(true); }
void ResetProgramReadyForTests() { g_programReady.store(false); }
