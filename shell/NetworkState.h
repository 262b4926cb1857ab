// The system's connection state as the network information of the desktop
// reports it (NetworkManager, or GLib's network monitor).
#pragma once

#include <QNetworkInformation>

namespace netstate {

// Whether a reachability counts as connected: everything except a reported
// disconnection. An unknown state (no backend on this machine) counts as
// connected, so that a missing monitor never stops transfers.
bool IsConnected(QNetworkInformation::Reachability reachability);

// The current state; the backend is loaded on the first call. Call it on the
// thread of the application object.
bool SystemConnectedState();

} // namespace netstate
