/*
 * Recognises the online and lookup requests, then answers them under SimCore's lock. The online
 * state, session and lookup counters and the service state live in the library, while the
 * subscription flags and subscriber_ belong to this connection. Each state change calls an update
 * helper, which queues a packet in updates_ only when that kind is subscribed. takeUpdates then
 * hands the queue out in order, after the reply.
 */
#include "RcOnline.h"

#include "RcRequests.h"
#include "SimCdDrives.h"

namespace orvosim {
namespace {

bool isSwitch(const SimParam& p) {
    return p.value == "ON" || p.value == "OFF";
}

// 0 marks no session or no lookup, written as NONE.
std::string idOrNone(uint32_t id) {
    return id == 0 ? "NONE" : std::to_string(id);
}

}  // namespace

// Accepted shapes: ONLINE WANT ON|OFF, ONLINE UPDATE TRACKDB [ABORT], LOOKUP MEDIA ..., STATUS
// ONLINE [ID=x], STATUS LOOKUP [SERVICE] and the STATUS UPDATE subscriptions below. Params taken
// as bare words must have empty values.
std::optional<RequestKind> RcOnline::classify(const SimPacket& p) {
    const size_t n = p.params.size();
    if (p.cmd == "ONLINE" && n == 2 && emptyAt(p, 0, "WANT") && (emptyAt(p, 1, "ON") || emptyAt(p, 1, "OFF")))
        return RequestKind::Online;
    if (p.cmd == "ONLINE" && emptyAt(p, 0, "UPDATE") && emptyAt(p, 1, "TRACKDB") &&
        (n == 2 || (n == 3 && emptyAt(p, 2, "ABORT"))))
        return RequestKind::Lookup;
    if (p.cmd == "LOOKUP" && n >= 1 && emptyAt(p, 0, "MEDIA")) return RequestKind::Lookup;
    if (p.cmd != "STATUS" || n == 0) return std::nullopt;
    if (emptyAt(p, 0, "ONLINE") && (n == 1 || (n == 2 && p.tagAt(1, "ID")))) return RequestKind::Online;
    if (emptyAt(p, 0, "LOOKUP") && (n == 1 || (n == 2 && emptyAt(p, 1, "SERVICE"))))
        return RequestKind::Lookup;
    // Only STATUS UPDATE forms with at least two params remain.
    if (!emptyAt(p, 0, "UPDATE") || n < 2) return std::nullopt;
    if (n == 2 && p.tagAt(1, "ONLINE") && isSwitch(p.params[1])) return RequestKind::Online;
    // LOOKUP=ON|OFF, optionally with NUM, subscribes to the queue updates. The SERVICE form below
    // subscribes to the service updates.
    if (p.tagAt(1, "LOOKUP") && isSwitch(p.params[1]) && (n == 2 || (n == 3 && emptyAt(p, 2, "NUM"))))
        return RequestKind::Lookup;
    if (n == 3 && emptyAt(p, 1, "LOOKUP") && p.tagAt(2, "SERVICE") && isSwitch(p.params[2]))
        return RequestKind::Lookup;
    return std::nullopt;
}

void RcOnline::takeUpdates(std::vector<SimPacket>* out) {
    out->insert(out->end(), updates_.begin(), updates_.end());
    updates_.clear();
}

SimPacket RcOnline::answer(const SimPacket& p) {
    auto guard = core_.lock();
    SimOnline& o = core_.lib().online;
    if (p.cmd == "ONLINE" && p.tagAt(0, "WANT")) return want(p, p.tagAt(1, "ON"));
    if (p.cmd == "ONLINE") return lookupAll(p);
    if (p.cmd == "LOOKUP") return lookupOne(p);
    if (p.tagAt(0, "UPDATE")) return subscribe(p);
    SimPacket ok = makeAck(p, "OK");
    // The ID is echoed from the request, and the second STATUS reads Connected only when the state
    // is YES.
    if (p.tagAt(0, "ONLINE") && p.params.size() == 2)
        return ok.add("ONLINE")
            .add("ID", p.params[1].value)
            .add("STATUS", o.state)
            .add("TRY")
            .add("NUM", "1")
            .add("TOTAL", "1")
            .add("STATUS", o.state == "YES" ? "Connected" : "Offline")
            .add("INFO", "000 ok");
    if (p.tagAt(0, "ONLINE")) {
        ok.add("ONLINE", o.state);
        if (o.session != 0) ok.add("ID", std::to_string(o.session));
        return ok;
    }
    if (p.params.size() == 1)  // a lookup of the whole database has always finished
        return ok.add("LOOKUP", "DONE")
            .add("ITEM", "Text")
            .add("NUM", "0")
            .add("ITEM", "CoverArt")
            .add("NUM", "0");
    // STATUS LOOKUP SERVICE reports the last service event and state, and counts the items as done
    // only when that event was Finished.
    return serviceState(ok, o.lookupKinds, o.event == "Finished");
}

// Already being in the wanted state changes nothing and queues no update, but still answers OK.
// State and session are set before the updates, so CONNECTING and YES carry the new ID, while
// DISCONNECTING and NO carry none. Sessions are numbered from sessionsMade: the first connect gets
// 1, and going off and on again gets 2.
SimPacket RcOnline::want(const SimPacket& p, bool on) {
    SimOnline& o = core_.lib().online;
    if (on && o.state != "YES") {
        o.state = "YES";
        o.session = ++o.sessionsMade;
        onlineUpdate("CONNECTING", true);
        onlineUpdate("YES", false);
    } else if (!on && o.state != "NO") {
        o.state = "NO";
        o.session = 0;
        onlineUpdate("DISCONNECTING", false);
        onlineUpdate("NO", false);
    }
    return makeAck(p, "OK");
}

SimPacket RcOnline::lookupAll(const SimPacket& p) {
    SimOnline& o = core_.lib().online;
    const size_t albums = core_.lib().albums.size();
    // Three params means the ABORT form.
    if (p.params.size() == 3) return makeAck(p, "OK");  // ABORT: nothing is waiting
    const std::string total = std::to_string(albums);
    if (o.state != "YES")
        return makeError(p, 0x04, "Not online").add("TOTAL", total).add("FAILED", "0").add("LEFT", total);
    // The queue runs to its end at once. With 3 albums it queues QUEUE and ACTIVE with NUM 3, then
    // DONE with NUM 0.
    queueUpdate("QUEUE", albums);
    queueUpdate("ACTIVE", albums);
    queueUpdate("DONE", 0);
    return makeAck(p, "OK").add("TOTAL", total).add("FAILED", "0").add("LEFT", total);
}

SimPacket RcOnline::lookupOne(const SimPacket& p) {
    SimOnline& o = core_.lib().online;
    if (p.params.size() == 2 && emptyAt(p, 1, "ABORT")) {
        // An Aborted update is queued only while a lookup ID is set.
        if (o.lookup != 0) serviceUpdate("Aborted", "IDLE", o.lookupKinds, false);
        o.lookup = 0;
        return makeAck(p, "OK");
    }
    uint32_t album = 0;
    int kinds = 0;
    // An ID whose value is not decimal falls through to the error branch, as does any param other
    // than FULL or ITEM Text/CoverArt.
    for (size_t i = 1; i < p.params.size(); ++i) {
        const SimParam& q = p.params[i];
        if (q.tag == "ID" && parseDecimal(q.value, &album)) continue;
        if (q.tag == "FULL")
            kinds |= kLookupText | kLookupCoverArt;
        else if (q.tag == "ITEM" && q.value == "Text")
            kinds |= kLookupText;
        else if (q.tag == "ITEM" && q.value == "CoverArt")
            kinds |= kLookupCoverArt;
        else
            return makeError(p, kErrUnknownRequest, "Unknown request");
    }
    // Unknown params are reported before being offline, and being offline before a missing album.
    if (o.state != "YES") return makeError(p, 0x04, "Not online");
    if (!core_.lib().findAlbum(album)) return makeError(p, kErrNotFound, "No such album");
    // Lookup IDs come from lookupsMade. Of the three service steps, only Finished reports the
    // items as done.
    o.lookup = ++o.lookupsMade;
    o.lookupKinds = kinds;
    markLookedUp(core_.lib(), album);
    serviceUpdate("Queued", "CONNECTING", kinds, false);
    serviceUpdate("Connected", "ACTIVE", kinds, false);
    serviceUpdate("Finished", "IDLE", kinds, true);
    return makeAck(p, "OK")
        .add("LOOKUP")
        .add("ID", std::to_string(o.lookup))
        .add("NEW")
        .add("ONLINE")
        .add("ID", std::to_string(o.session));
}

SimPacket RcOnline::subscribe(const SimPacket& p) {
    // Every kind of update goes to whoever subscribed last.
    subscriber_ = p.source;
    if (p.tagAt(1, "ONLINE")) {
        online_ = p.params[1].value == "ON";
    } else if (p.tagAt(2, "SERVICE")) {
        service_ = p.params[2].value == "ON";
    } else {  // LOOKUP ON|OFF, with NUM for the item counts
        queue_ = p.params[1].value == "ON";
        queueCounts_ = p.params.size() == 3;
    }
    return makeAck(p, "OK");
}

// ---- updates

void RcOnline::onlineUpdate(const std::string& word, bool withTry) {
    if (!online_) return;
    SimPacket u = makeUpdate(subscriber_).add("ONLINE", word);
    if (withTry)
        u.add("TRY")
            .add("NUM", "1")
            .add("TOTAL", "3")
            .add("STATUS", "Connecting")
            .add("INFO", "000 dialling");
    // The session is read after want has set or cleared it.
    const uint32_t session = core_.lib().online.session;
    if (session != 0) u.add("ID", std::to_string(session));
    updates_.push_back(u);
}

void RcOnline::queueUpdate(const std::string& state, size_t waiting) {
    if (!queue_) return;
    SimPacket u = makeUpdate(subscriber_).add("LOOKUP", state);
    if (queueCounts_)
        u.add("ITEM", "Text")
            .add("NUM", std::to_string(waiting))
            .add("ITEM", "CoverArt")
            .add("NUM", std::to_string(waiting));
    updates_.push_back(u);
}

void RcOnline::serviceUpdate(const std::string& event, const std::string& state, int kinds, bool done) {
    SimOnline& o = core_.lib().online;
    // The event and state are stored even without a subscription, so a later STATUS LOOKUP SERVICE
    // poll sees them.
    o.event = event;
    o.service = state;
    if (service_) updates_.push_back(serviceState(makeUpdate(subscriber_), kinds, done));
}

// LOOKUP SERVICE with the state and one group per item kind looked up, plus the total.
SimPacket RcOnline::serviceState(SimPacket packet, int kinds, bool done) const {
    const SimOnline& o = core_.lib().online;
    packet.add("LOOKUP")
        .add("SERVICE")
        .add("EVENT", o.event)
        .add("STATUS", o.service)
        .add("ID", idOrNone(o.lookup))
        .add("ONLINE")
        .add("ID", idOrNone(o.session));
    // One group per kind looked up, each with 1 item, plus Any with their total. With both kinds
    // and done set, this gives Text and CoverArt with DONE 1 LEFT 0 each, and Any with DONE 2 LEFT
    // 0.
    int items = 0;
    auto group = [&](const char* kind, int n) {
        packet.add("ITEM", kind)
            .add("DONE", done ? std::to_string(n) : "0")
            .add("FAILED", "0")
            .add("LEFT", done ? "0" : std::to_string(n));
    };
    if (kinds & kLookupText) group("Text", 1), ++items;
    if (kinds & kLookupCoverArt) group("CoverArt", 1), ++items;
    group("Any", items);
    return packet;
}

}  // namespace orvosim
