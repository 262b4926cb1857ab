#include "document/DocumentHost.h"

namespace {
DocumentHost* g_host = nullptr;
}

DocumentHost* GetDocumentHost()
{
    static DocumentHost fallback;
    return g_host ? g_host : &fallback;
}

void SetDocumentHost(DocumentHost* host) { g_host = host; }
