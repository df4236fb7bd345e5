/*
 * Implements the recording handler. Each Do operation turns its arguments into one space-separated
 * line through Line, passing texts through Q. Record then stores the line and returns the
 * handler's chosen answer. DoAlter and DoUpdate build their lines by hand, because they take a
 * list or values whose type depends on the update code. ParseOne wraps a command and parameter
 * text into a full packet, decodes it and dispatches it to a fresh handler. CheckParseTable runs
 * ParseOne for each row of a table.
 */
#include "RecordingHandler.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Packet.h"
#include "PacketData.h"
#include "UpdateCodes.h"

namespace {

std::string Q(const char* text) {
    return text ? "'" + std::string(text) + "'" : "null";
}

// Writes op, then each value after a space in argument order, by a fold over the stream;
// Line("DoPlay", 261, -5, 0) gives "DoPlay 261 -5 0".
template <typename... Values>
std::string Line(const char* op, Values... values) {
    std::ostringstream out;
    out << op;
    ((out << ' ' << values), ...);
    return out.str();
}

// Whether UPDATE value 4, 5 or 6 of code is a text.
bool UpdateText(int code, int i) {
    // Only values 4 to 6 are asked about; codes not listed here have no text values.
    switch (code) {
        case UPD_TRACKDB:
        case UPD_CONFIG:
        case UPD_CD_TYPE:
            return true;
        case UPD_SOURCE:
        case UPD_LOOKUP_SERVICE:
            return i == 4;
        default:
            return false;
    }
}

}  // namespace

// Every operation goes through here, so calls keeps their order and each call returns the same
// answer.
bool RecordingHandler::Record(const std::string& line) {
    calls.push_back(line);
    return answer;
}

bool RecordingHandler::DoVersion(Packet&, int a, int b, int c) {
    return Record(Line("DoVersion", a, b, c));
}
bool RecordingHandler::DoPing(Packet&, int reset) {
    return Record(Line("DoPing", reset));
}
bool RecordingHandler::DoRS232(Packet&, int mode, int baud, int bits, int start, int stop, int parity) {
    return Record(Line("DoRS232", mode, baud, bits, start, stop, parity));
}
bool RecordingHandler::DoWho(Packet&, int which) {
    return Record(Line("DoWho", which));
}
bool RecordingHandler::DoBroadcast(Packet&) {
    return Record("DoBroadcast");
}
bool RecordingHandler::DoAlert(Packet&) {
    return Record("DoAlert");
}
bool RecordingHandler::DoPlay(Packet&, int form, int a, int b) {
    return Record(Line("DoPlay", form, a, b));
}
bool RecordingHandler::DoStop(Packet&, int kind, int count) {
    return Record(Line("DoStop", kind, count));
}
bool RecordingHandler::DoPause(Packet&) {
    return Record("DoPause");
}
bool RecordingHandler::DoSelect(Packet&, int source, const char* info, int p3, int p4, int p5, int p6, int p7,
                                int p8, int p9, int p10, int p11) {
    return Record(Line("DoSelect", source, Q(info), p3, p4, p5, p6, p7, p8, p9, p10, p11));
}
bool RecordingHandler::DoStatus(Packet&, int code, int b, int c, int d) {
    return Record(Line("DoStatus", code, b, c, d));
}
bool RecordingHandler::DoSearch(Packet&, int q1, int q2, int q3, const char* text4, int q5, const char* text6,
                                int q7) {
    return Record(Line("DoSearch", q1, q2, q3, Q(text4), q5, Q(text6), q7));
}
bool RecordingHandler::DoPreset(Packet&, int action, int id, int kind, int number, const char* text,
                                int named, const char* name) {
    return Record(Line("DoPreset", action, id, kind, number, Q(text), named, Q(name)));
}
bool RecordingHandler::DoOnline(Packet&, int code) {
    return Record(Line("DoOnline", code));
}
bool RecordingHandler::DoRecord(Packet&, int operation, int drive, int compression, int from, int to) {
    return Record(Line("DoRecord", operation, drive, compression, from, to));
}
bool RecordingHandler::DoTempINR(Packet&, int on, const char* text) {
    return Record(Line("DoTempINR", on, Q(text)));
}
bool RecordingHandler::DoDelete(Packet&, int kind, int id, int withTracks) {
    return Record(Line("DoDelete", kind, id, withTracks));
}
bool RecordingHandler::DoAlter(Packet&, int kind, int id, int replace, const PktAlterChange* changes) {
    std::string list;
    // changes must point at a list ending with a field of 0. Fields 3 and 7 with texts "a" and
    // null append " 3:'a' 7:null".
    for (; changes->field != 0; ++changes)
        list += " " + std::to_string(changes->field) + ":" + Q(changes->text);
    return Record(Line("DoAlter", kind, id, replace) + list);
}
bool RecordingHandler::DoConfig(Packet&, int kind, int from, int count, const char* t1, const char* t2,
                                const char* t3) {
    return Record(Line("DoConfig", kind, from, count, Q(t1), Q(t2), Q(t3)));
}
bool RecordingHandler::DoComms(Packet&, int kind, int b, int c, const char* t1, const char* t2,
                               const char* t3) {
    return Record(Line("DoComms", kind, b, c, Q(t1), Q(t2), Q(t3)));
}
bool RecordingHandler::DoLookup(Packet&, int kind, int mode, int id, int items) {
    return Record(Line("DoLookup", kind, mode, id, items));
}
bool RecordingHandler::DoUpdate(Packet&, int code, intptr_t u1, intptr_t u2, intptr_t u3, intptr_t u4,
                                intptr_t u5, intptr_t u6) {
    std::string line = Line("DoUpdate", code, u1, u2, u3);
    const intptr_t rest[] = {u4, u5, u6};
    for (int i = 4; i <= 6; ++i) {
        intptr_t v = rest[i - 4];
        // For UPD_SOURCE, value 5 is a node pointer when nonzero. A zero there falls to the else
        // branch, where UpdateText is false and it prints "0".
        if (code == UPD_SOURCE && i == 5 && v != 0) {  // the MEDIA or SPLIST node, shown by its tag
            line += " node:" + std::string(reinterpret_cast<const PacketParam*>(v)->Tag);
        } else {
            // Text values are read as C strings, and a zero becomes "null" through Q; all other
            // values print as numbers.
            line += " " + (UpdateText(code, i) ? Q(reinterpret_cast<const char*>(v)) : std::to_string(v));
        }
    }
    return Record(line);
}
bool RecordingHandler::DoAck(Packet&, int kind, int number) {
    return Record(Line("DoAck", kind, number));
}

std::string ParseOne(const std::string& cmd, const std::string& params) {
    // There are no sequence characters and no checksum: the "~" is followed straight by the line
    // end.
    std::string text = "#t#@server@$" + cmd + "$" + params + "~\r\n";
    Packet packet;
    // The text is passed with its length, which does not count the NUL.
    if (!packet.Decode(text.c_str(), static_cast<unsigned>(text.size()))) return "does not decode";
    RecordingHandler handler;
    bool handled = DispatchPacket(&packet, &handler);
    // Outcomes are checked in turn: no call, more than one call, then a call the dispatch did not
    // report as handled. With the default answer of true, that last case means a mismatch.
    if (handler.calls.empty()) return handled ? "handled without a call" : "refused";
    if (handler.calls.size() > 1) return "more than one call";
    if (!handled) return "call not reported as handled";
    return handler.calls.front();
}

void CheckParseTable(const char* cmd, const std::vector<ParseRow>& rows) {
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The failure message repeats the command and parameters, so a failing row can be read
        // without the trace.
        EXPECT_EQ(ParseOne(cmd, row.params), row.call) << cmd << " " << row.params;
    }
}
