// RecordingRecordGWCB: a RecordGWCB that records every call as one row, for the record-gateway
// tests over the in-memory transport. Test thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RecordGWCB.h"

class RecordingRecordGWCB final : public RecordGWCB {
  public:
    struct Call {
        std::string op;  // the operation without its "RGCB_" prefix
        int cmdId = -1;
        int drive = 0;
        GWCmdResult result;
        int a = 0, c = 0;  // total, left; type; change flags; record state
        int64_t b = 0;     // failed; media id
        GWDest user;
        int driveState = -1;
        bool mediaKnown = false;
        CDData data;
        std::vector<RecordEncoding> encodings;
        RecordProgress progress;
        TrackDBUpdate update;
    };

    void RGCB_ack_record_cd(int id, int drive, GWCmdResult r, int total, int failed, int left) override;
    void RGCB_ack_record_stop(int id, int drive, GWCmdResult r) override {
        add("ack_record_stop", id, drive, r);
    }
    void RGCB_ack_eject(int id, int drive, GWCmdResult r) override { add("ack_eject", id, drive, r); }
    void RGCB_ack_updates_cd(int id, int drive, GWCmdResult r) override {
        add("ack_updates_cd", id, drive, r);
    }
    void RGCB_ack_updates_record(int id, int drive, GWCmdResult r) override {
        add("ack_updates_record", id, drive, r);
    }
    void RGCB_ack_encodings(int id, int drive, GWCmdResult r, const std::vector<RecordEncoding>& e) override;
    void RGCB_ack_cd_data(int id, int drive, GWCmdResult r, bool known, uint32_t mediaId,
                          const CDData& d) override;
    void RGCB_cd_changed(int drive, int type, uint32_t mediaId) override;
    void RGCB_cd_info(int drive, int flags, int type, uint32_t mediaId, const GWDest& user,
                      const int& state) override;
    void RGCB_record_state(int drive, int state) override;
    void RGCB_record_progress(int drive, const RecordProgress& p) override;
    void RGCB_trackdb_update(int drive, const TrackDBUpdate& u) override;

    // The calls of one operation, in order.
    std::vector<Call> of(const std::string& op) const;
    // The operations called, in order, as "op" texts.
    std::vector<std::string> ops() const;

    std::vector<Call> calls;

  private:
    Call& add(const std::string& op, int id, int drive, const GWCmdResult& r);
};
