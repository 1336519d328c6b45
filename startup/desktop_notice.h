#pragma once
// One desktop notification through the session bus's notification service.
#include <chrono>
#include <string>

namespace startup {

// Sends the notification (the freedesktop notification interface, icon
// "velmora") and returns whether the service took it. Without a session bus
// or a notification service nothing is sent; the caller never waits longer
// than `patience`, whatever the bus does (a bus that does not answer is left
// to the end of the program).
bool notifyDesktop(const std::string& summary, const std::string& body,
                   std::chrono::milliseconds patience = std::chrono::milliseconds(1500));

}  // namespace startup
