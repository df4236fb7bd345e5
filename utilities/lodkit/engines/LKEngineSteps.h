// What the importer and the exporters share: the remote-control port they connect to, the progress
// value that ends a progress line, a list's size as a message shows it, and the opening of a server
// (connect, wake, initialise) with the message codes both engines give its steps.
// No state; main thread, as the engines.
#pragma once

#include <cstddef>
#include <string>

#include "connection/CGatewayConnection.h"
#include "messages/CPellaxException.h"
#include "messages/LKServerText.h"
#include "output/COutputSink.h"
#include "output/CReporter.h"

// Every server is reached on this remote-control port.
constexpr int kRemoteControlPort = 6789;
// Ends the progress line.
constexpr int kProgressEnd = 101;

// The message codes of the opening steps, the same in the importer's and the exporter's tables.
enum OpenStep : int {
    kOpenConnecting = 1,     // %1 the address
    kOpenConnected = 2,      // %1 the serial number
    kOpenStandbyCheck = 3,   //
    kOpenStandbyFailed = 4,  // Warning; %1 the failure's text, which the message does not show
    kOpenInitialising = 5,   //
};

// n as the "%1!d!" of a message.
inline int MessageCount(std::size_t n) {
    return static_cast<int>(n);
}

// Connects gateway to address (with its transfer connection when transfer), brings the server out
// of standby when wake (a failure to is only a warning, the user's abort is not) and initialises the
// session; the serial number is registered with sink as a password before it is shown. Each step
// is announced first through report(type, code, insert), which may throw to stop. Failures of the
// steps pass on.
template <typename Report>
void OpenServer(CGatewayConnection& gateway, COutputSink& sink, const std::string& address, bool transfer,
                bool wake, Report report) {
    report(CReporter::kInfo, kOpenConnecting, address);
    gateway.Connect(address, kRemoteControlPort, transfer);
    if (wake) {
        report(CReporter::kInfo, kOpenStandbyCheck, std::string());
        try {
            gateway.SetStandby(false);
        } catch (const CPellaxException& e) {
            if (e.IsUserAbort()) throw;
            report(CReporter::kWarning, kOpenStandbyFailed, e.GetMessage());
        }
    }
    report(CReporter::kInfo, kOpenInitialising, std::string());
    gateway.Initialise(true, true, true, true);
    const std::string serial = LKServerText(gateway.GetSerialNumber());
    sink.HidePassword(serial);  // the backup key and a restore's default: the log shows "********"
    report(CReporter::kInfo, kOpenConnected, serial);
}
