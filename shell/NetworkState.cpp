/*
 * Reduces Qt's reachability to a yes or no, asking a backend that is loaded on demand.
 */
#include "shell/NetworkState.h"

namespace netstate {

bool IsConnected(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

bool SystemConnectedState()
{
    // The static keeps the first outcome: a failed load is not tried again, and later calls answer
    // true.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    return info == nullptr || IsConnected(info->reachability());
}

} // namespace netstate
