#include "document/DocChange.h"

#include <algorithm>
#include <vector>

namespace {

// The subscribers in their order; a removed one leaves a null until no
// announcement walks the list.
std::vector<DocChangeListener*> g_listeners;
int g_walking = 0;

void Compact()
{
    if (g_walking == 0)
        g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), nullptr), g_listeners.end());
}

} // namespace

void SubscribeDocChanges(DocChangeListener* listener)
{
    if (listener == nullptr || std::find(g_listeners.begin(), g_listeners.end(), listener) != g_listeners.end())
        return;
    g_listeners.push_back(listener);
}

void UnsubscribeDocChanges(DocChangeListener* listener)
{
    if (listener == nullptr)
        return;
    std::replace(g_listeners.begin(), g_listeners.end(), listener, static_cast<DocChangeListener*>(nullptr));
    Compact();
}

void AnnounceDocChange(const DocChange& change)
{
    ++g_walking;
    // By index: a listener may subscribe others while it is called; those
    // added now wait for the next notice.
    const size_t count = g_listeners.size();
    for (size_t i = 0; i < count && i < g_listeners.size(); ++i)
        if (DocChangeListener* listener = g_listeners[i])
            listener->OnDocChange(change);
    --g_walking;
    Compact();
}
