/*
 * Keeps one unowned host pointer, with a do-nothing host as fallback.
 */
#include "shell/ShellHost.h"

namespace {
ShellHost g_defaultHost;
ShellHost* g_host = nullptr;
} // namespace

ShellHost& GetShellHost() { return g_host ? *g_host : g_defaultHost; }

void SetShellHost(ShellHost* host) { g_host = host; }
