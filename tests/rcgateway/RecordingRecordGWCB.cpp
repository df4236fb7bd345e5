/*
 * Records each record-gateway callback as one Call row in calls, in arrival order. add fills the
 * op name, command id, drive and result, then hands back a reference to the new row so each
 * callback can store its extra arguments in the shared fields a, b, c or the typed members.
 * Unsolicited callbacks (cd_changed, cd_info, record_state, record_progress, trackdb_update) store
 * command id -1 and a default GWCmdResult. of and ops read the rows back for the tests.
 */
#include "RecordingRecordGWCB.h"

RecordingRecordGWCB::Call& RecordingRecordGWCB::add(const std::string& op, int id, int drive,
                                                    const GWCmdResult& r) {
    Call c;
    c.op = op;
    c.cmdId = id;
    c.drive = drive;
    c.result = r;
    calls.push_back(c);
    // The reference points into the vector and stays valid only until the next push_back, so each
    // caller fills its row before anything else is added.
    return calls.back();
}

void RecordingRecordGWCB::RGCB_ack_record_cd(int id, int drive, GWCmdResult r, int total, int failed,
                                             int left) {
    Call& c = add("ack_record_cd", id, drive, r);
    c.a = total;
    c.b = failed;
    c.c = left;
}

void RecordingRecordGWCB::RGCB_ack_encodings(int id, int drive, GWCmdResult r,
                                             const std::vector<RecordEncoding>& e) {
    add("ack_encodings", id, drive, r).encodings = e;
}

void RecordingRecordGWCB::RGCB_ack_cd_data(int id, int drive, GWCmdResult r, bool known, uint32_t mediaId,
                                           const CDData& d) {
    Call& c = add("ack_cd_data", id, drive, r);
    c.mediaKnown = known;
    // mediaId is uint32_t and b is int64_t, so every media id keeps its unsigned value instead of
    // turning negative.
    c.b = mediaId;
    c.data = d;
}

void RecordingRecordGWCB::RGCB_cd_changed(int drive, int type, uint32_t mediaId) {
    Call& c = add("cd_changed", -1, drive, GWCmdResult());
    c.a = type;
    c.b = mediaId;
}

void RecordingRecordGWCB::RGCB_cd_info(int drive, int flags, int type, uint32_t mediaId, const GWDest& user,
                                       const int& state) {
    Call& c = add("cd_info", -1, drive, GWCmdResult());
    c.a = type;
    c.b = mediaId;
    c.c = flags;
    c.user = user;
    c.driveState = state;
}

void RecordingRecordGWCB::RGCB_record_state(int drive, int state) {
    add("record_state", -1, drive, GWCmdResult()).c = state;
}

void RecordingRecordGWCB::RGCB_record_progress(int drive, const RecordProgress& p) {
    add("record_progress", -1, drive, GWCmdResult()).progress = p;
}

void RecordingRecordGWCB::RGCB_trackdb_update(int drive, const TrackDBUpdate& u) {
    add("trackdb_update", -1, drive, GWCmdResult()).update = u;
}

std::vector<RecordingRecordGWCB::Call> RecordingRecordGWCB::of(const std::string& op) const {
    std::vector<Call> out;
    // The comparison is exact, so of("ack_record") finds no "ack_record_cd" rows.
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingRecordGWCB::ops() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.op);
    return out;
}
