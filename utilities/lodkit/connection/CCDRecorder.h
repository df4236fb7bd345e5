// CCDRecorder: the application's blocking front to one record drive of a server, attached to the
// current drive's RecordGateway by CGatewayConnection::Initialise and detached by its Disconnect.
// Only attaching is here; starting a recording and reading the record state, and registering as
// the drive's listener (RecordGWCB) once the record gateway has its listener interface, come later,
// waiting on the recorder's own CTransaction by command id.
// Does not own the gateway. Threads: the main thread attaches.
#pragma once

#include "CTransaction.h"

class RecordGateway;

class CCDRecorder {
  public:
    CCDRecorder() = default;
    virtual ~CCDRecorder() = default;
    CCDRecorder(const CCDRecorder&) = delete;
    CCDRecorder& operator=(const CCDRecorder&) = delete;

    // Makes the transaction usable and stores the drive's gateway; null (a server without record
    // drives, or a closed connection) detaches. *gateway must outlive the attachment.
    void Attach(RecordGateway* gateway);

    RecordGateway* GetRecordGateway() const { return recordGateway_; }

  private:
    CTransaction transaction_;                // the wait of every request made here
    RecordGateway* recordGateway_ = nullptr;  // null until attached; not owned
};
