#pragma once

#include <QString>

// Where the service listens for windows, the same on both sides: Linux, a socket in the
// runtime directory (the one the instance guard uses, so a window of the service's account
// finds it); Windows, a fixed pipe name, since the service runs in another session than the
// window.
QString serviceChannelName();
