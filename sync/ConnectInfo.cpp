#include "sync/ConnectInfo.h"

#include <string.h>

void ConnectInfo::Wipe()
{
    for (auto& [name, keys] : sections) {
        if (!keys || keys.use_count() > 1)
            continue; // shared with another store: that store still uses the texts
        for (auto& [key, value] : *keys) {
            if (!value.empty())
                explicit_bzero(value.data(), value.size() * sizeof(wchar_t));
        }
    }
    Clear();
}
