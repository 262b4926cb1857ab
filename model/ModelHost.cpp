#include "model/ModelHost.h"

namespace {
ModelHost* g_host = nullptr;
}

ModelHost* GetModelHost() { return g_host; }

void SetModelHost(ModelHost* host) { g_host = host; }

std::wstring ModelProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& def)
{
    return g_host ? g_host->GetProfileString(section, key, def) : def;
}

CCalendar* ModelDefaultCalendar() { return g_host ? g_host->GetDefaultCalendar() : nullptr; }
