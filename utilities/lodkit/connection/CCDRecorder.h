// CCDRecorder: the application's blocking front to one record drive of a server. Initialise of the
// connection attaches it to the current drive's RecordGateway, whose listener it becomes; detaching
// (Disconnect) unregisters it. Starting a recording and reading the record state each first switch
// the drive's record updates on and wait for that, by command id, on the recorder's own CTransaction.
// Does not own the gateway. Threads: the main thread attaches and calls the requests; the library
// calls RGCB_ack_updates_record on the connection's receive thread, which only records into the
// transaction (with the record state as the gateway holds it then, read on that thread).
#pragma once

#include "RecordGWCB.h"
#include "connection/CTransaction.h"

class RecordGateway;

class CCDRecorder : public RecordGWCB {
  public:
    CCDRecorder() = default;
    // Unregisters from the gateway still attached.
    virtual ~CCDRecorder();
    CCDRecorder(const CCDRecorder&) = delete;
    CCDRecorder& operator=(const CCDRecorder&) = delete;

    // Makes the transaction usable, unregisters from the gateway attached before, follows the link of
    // the gateway's connection (what an earlier connection completed is never taken), stores gateway
    // and registers as its listener. Null (a server without record drives, or a closed connection)
    // detaches. *gateway must outlive the attachment. REQUIRES: the receive thread does
    // not call the gateway attached before (it has stopped, or that gateway is gateway).
    void Attach(RecordGateway* gateway);

    // Switches record updates on, waits for that, then asks for the whole disc to be recorded with
    // the default encoding (not waited for). Without a gateway nothing happens. Throws
    // CCDRecorderException 1 with the inner text.
    void StartRecording();
    // Switches record updates on, waits for that, and returns the record state the gateway held when
    // the server acknowledged (a CDDriveState); 1 without a gateway. Throws CCDRecorderException 2
    // with the inner text.
    int GetRecordState();

    RecordGateway* GetRecordGateway() const { return recordGateway_; }
    // Asked by every wait from now on (CTransaction::SetAbortToken); null: none. Main thread.
    void SetAbortToken(const CAbortToken* token) { transaction_.SetAbortToken(token); }

    // Listener operation (receive thread).
    void RGCB_ack_updates_record(int cmdId, int drive, GWCmdResult result) override;

  private:
    // Switches the record updates on and waits for the acknowledgement; the record state then.
    int UpdatesOn_();
    // Unregisters from the attached gateway, when still its listener.
    void Detach_();

    CTransaction transaction_;                // the wait of every request made here
    RecordGateway* recordGateway_ = nullptr;  // null until attached; not owned
};
