// RecordGateway: the client's view of one CD drive of a server, created by the Gateway for each
// drive the STATUS DRIVES reply counts (numbered from 1) and destroyed with it. It mirrors the drive
// contents, the recording state and the progress of a recording, keeps them current from the
// server's CD updates, sends the drive's requests (record, abort, eject, subscriptions, status
// queries, CD data, encodings) and reports results and changes to one RecordGWCB listener.
// Threads: the senders run on the caller's thread; updates, acknowledgements and listener calls on
// the connection's receive thread. No lock: the accessors read fields the receive thread writes, so
// read them on that thread or after a listener call has told the reader they are settled.
#pragma once

#include <cstdint>
#include <vector>

#include "DriveContents.h"
#include "GWCmdResult.h"
#include "GWDest.h"
#include "GatewayBase.h"
#include "RcEnums.h"
#include "RecordProgress.h"

class CompCmd_CD_Data;
class CompCmd_COMPR;
class CompCmd_UPDATES_CD;
class Packet;
class RcCmd;
class RcCmdSimpleCB;
class RcCmd_RECORD_CD;
class RcCmd_STATUS_CD;
class RcCmd_STATUS_CD_RECORD;
class RecordGWCB;

class RecordGateway {
  public:
    // *gateway must outlive this object; drive is 1-based.
    RecordGateway(GatewayBase* gateway, int drive);
    RecordGateway(const RecordGateway&) = delete;
    RecordGateway& operator=(const RecordGateway&) = delete;

    // listener may be null (no calls then); *listener must outlive its registration.
    void set_listener(RecordGWCB* listener) { listener_ = listener; }
    RecordGWCB* listener() const { return listener_; }

    // Each returns the command id at once; the outcome reaches the listener later.
    // Records the tracks whose flag is set (tracks[0] is track 1) with encoding compr (0: default).
    int record_start(const std::vector<bool>& tracks, int compr);
    // Records tracks first to last (last 0: to the disc's end) with encoding compr (0: default).
    int record_start(int first, int last, int compr);
    int record_stop();
    // Opens or closes the tray, or toggles it.
    int eject_cd(bool open, bool toggle);
    // Subscribes to the drive's CD state updates; the pre-01.03 form on older servers or when
    // forceOld. A successful subscription is followed by enquire_CD.
    int set_updates_cd(bool on, bool forceOld);
    // Subscribes to recording progress updates; a successful subscription is followed by
    // record_status.
    int set_updates(bool on);
    // Marks the contents pending and asks the drive what it holds (no command id).
    void enquire_CD();
    // Asks the drive whether it records (no command id).
    void record_status();
    // The disc's identity and, withTracks, its tracks.
    int get_cddata(bool withTracks);
    // The encodings the server offers.
    int get_encodings();

    // Called by CmdGateway for TRACKDB and CD updates (code and values as the UPDATE parser gives).
    bool HandleUpdate(Packet& pkt, int code, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                      intptr_t v6);

    int drive() const { return drive_; }
    int record_state() const { return recordState_; }
    const RecordProgress& progress() const { return progress_; }
    int cd_type() const { return contents_.type; }
    uint32_t media_id() const { return contents_.mediaId; }
    int num_tracks() const { return contents_.numTracks; }
    bool get_user(GWDest& user, int& driveState) const;
    Gateway* gateway() const { return GatewayOf(gateway_); }

    // Completions of the drive's commands.
    void ack_RECORD_CD(RcCmd_RECORD_CD* cmd, GWCmdResult& result);
    void ack_record_stop(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ack_eject(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ack_UPDATES_CD_TYPE(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ack_UPDATES_CD(CompCmd_UPDATES_CD* comp, GWCmdResult& result);
    void ack_UPDATES_RECORD(RcCmdSimpleCB* cmd, GWCmdResult& result);
    void ack_STATUS_CD(RcCmd_STATUS_CD* cmd, GWCmdResult& result);
    void ack_STATUS_CD_RECORD(RcCmd_STATUS_CD_RECORD* cmd, GWCmdResult& result);
    void ack_CD_Data(CompCmd_CD_Data* comp, GWCmdResult& result);
    void ack_COMPR(CompCmd_COMPR* comp, GWCmdResult& result);

  private:
    int startRecording_(RcCmd_RECORD_CD* cmd);
    RcCmdSimpleCB* recordCmd_(const char* word);
    // Forgets the disc; reports it gone when one was known.
    void discGone_();
    void reportContents_(int changeFlags);
    void setRecordState_(int state);
    bool HandleUpdate_Tray(Packet& pkt, int mode, int un);
    bool HandleUpdate_Media(Packet& pkt, int mode, int un);
    bool HandleUpdate_Record(Packet& pkt, int mode, int un);
    bool HandleUpdate_None(Packet& pkt, int mode, int un);
    bool HandleUpdate_Type(Packet& pkt, int mode, int un);
    bool HandleUpdate_Trackdb(Packet& pkt, int mode, uint32_t mediaId, uint32_t trackId);
    bool readProgress_(Packet& pkt);

    GatewayBase* gateway_;            // the owner; not owned
    int drive_;                       // 1-based
    RecordGWCB* listener_ = nullptr;  // not owned; may be null
    DriveContents contents_;          // what the drive holds
    int recordState_ = CD_STOPPED;    // CD_STOPPED or CD_RECORDING
    RecordProgress progress_;         // of the last or current recording
};
