/*
 * Checks the UPDATE notification parser, first row by row through ParseOne and then on a fully
 * decoded packet. The row table pairs each notification body, covering every kind from MODE
 * through POWER, with the DoUpdate call text it must produce or "refused". The final test decodes
 * a framed packet and dispatches it through DispatchPacket to a handler that overrides DoUpdate.
 * That handler checks that the SOURCE notification hands over a pointer to the packet's own MEDIA
 * parameter node.
 */
#include <gtest/gtest.h>

#include "Packet.h"
#include "ParseCmd.h"
#include "PktCmdHandler.h"
#include "RecordingHandler.h"
#include "UpdateCodes.h"

namespace {

// kMode and kStop differ only in the mode word, so the rows built on them isolate DONE, which is
// refused after PLAY but accepted after STOP.
const char kMode[] = "<MODE>PLAY<ID>1<POS>0:00:10";
const char kStop[] = "<MODE>STOP<ID>1<POS>0:00:10";
// A complete LOOKUP SERVICE header on its own is refused; it needs an ITEM with DONE, FAILED and
// LEFT, or some other trailing tag.
const char kService[] = "<LOOKUP><SERVICE><EVENT>Finished<STATUS>ACTIVE<ID>NONE<ONLINE><ID>7";
// Three TOTAL/TRACK pairs, under the opening tag, DROP and TIME; only the last TRACK is negative
// here, and that row is accepted.
const char kUnderrun[] = "<UNDERRUN><TOTAL>1<TRACK>2<DROP><TOTAL>3<TRACK>4<TIME><TOTAL>5<TRACK>-6";
// A full CD RECORD progress report; rows extend it with a trailing MEDIA tag, which is accepted
// only with NUM after it.
const char kReport[] =
    "<CD>1<RECORD><LEFT>-1<TRACK><INDEX>2<ID>3<TIME>4<LEFT>5<NUM>6<TOTAL>7<MEDIA><ID>8<TIME>9<LEFT>10";

// Joins a fixed body with a suffix so rows can extend the shared bodies above.
std::string S(const char* a, const char* b = "") {
    return std::string(a) + b;
}

TEST(ParseCmdUpdate, EveryKind) {
    // POS is hours:minutes:seconds turned into seconds, so 1:02:03 gives 3600+120+3 = 3723, empty
    // fields read as 0, and 1000::59 gives 3600059. Minutes and seconds must stay below 60, and
    // exactly three fields are needed. The total must fit in 32 bits: 1193046:28:15 is 4294967295.
    // MSECS must be below 1000, and NUM needs ORIG. ERROR values and RECORD MESSAGE text are read
    // as hex, so 7f gives 127 and "2a failed" gives 42.
    const std::vector<std::pair<std::string, std::string>> rows = {
        // MODE
        {"<MODE>PLAY<ID>5<POS>1:02:03", "DoUpdate 0 0 5 3723 0 0 0"},
        {"<MODE>DONE<ID>5<POS>::", "DoUpdate 0 3 5 0 0 0 0"},
        {"<MODE>PAUSE<ID>2<POS>1000::59", "DoUpdate 0 1 2 3600059 0 0 0"},
        {"<MODE>PLAY<ID>5<POS>0:60:00", "refused"},
        {"<MODE>PLAY<ID>5<POS>0:00:60", "refused"},
        {"<MODE>PLAY<ID>5<POS>90", "refused"},
        {"<MODE>PLAY<ID>5<POS>1:2:3:4", "refused"},
        {"<MODE>PLAY<ID>5<POS>1:x:3", "refused"},
        {"<MODE>PLAY<ID>5<POS>1193047:0:0", "refused"},  // 2^32 seconds and more
        {"<MODE>PLAY<ID>5<POS>1193046:28:15", "DoUpdate 0 0 5 4294967295 0 0 0"},
        {"<MODE>RUN<ID>5<POS>::", "refused"},
        {S(kMode, "<MSECS>10<NUM>1<ORIG>2"), "DoUpdate 0 0 1 10 0 0 0"},
        {S(kMode, "<MSECS>10<NUM>1<ORIG>2<DONE>"), "refused"},
        {S(kStop, "<MSECS>10<NUM>1<ORIG>2<DONE>"), "DoUpdate 0 2 1 10 0 0 0"},
        {S(kStop, "<MSECS>10<NUM>1<ORIG>2<DONE>1"), "refused"},
        {S(kStop, "<MSECS>10<NUM>1<ORIG>2<X>"), "refused"},
        {S(kMode, "<MSECS>999"), "DoUpdate 0 0 1 10 0 0 0"},
        {S(kMode, "<MSECS>1000"), "refused"},
        {S(kMode, "<MSECS>10<NUM>1"), "refused"},
        {S(kMode, "<NUM>1<ORIG>2"), "refused"},
        // UNSET, ERROR
        {"<UNSET>", "DoUpdate 1 0 0 0 0 0 0"},
        {"<UNSET>x", "refused"},
        {"<ERROR>7f", "DoUpdate 2 0 0 127 0 0 0"},
        {"<ERROR>7z", "refused"},
        {"<ERROR>01<X>", "refused"},
        // RECORD
        {"<RECORD><CD>1<TRACK>3<OK><X>", "DoUpdate 3 -1 1 3 0 0 0"},
        {"<RECORD><CD>1<TRACK>3<ERROR>x<MESSAGE>2a failed", "DoUpdate 3 42 1 3 0 0 0"},
        {"<RECORD><CD>1<TRACK>3<ERROR><MESSAGE>z", "refused"},
        {"<RECORD><CD>1<TRACK>3<OK>1", "refused"},
        {"<RECORD><CD>1<TRACK>3", "refused"},
        // ONLINE
        {"<ONLINE>YES", "DoUpdate 4 1 0 0 0 0 0"},
        {"<ONLINE>DISCONNECTING<USER><COUNT>4<TRY><NUM>2<TOTAL>5<STATUS>busy<INFO>1a2x<ID>6<X>",
         "DoUpdate 4 4 4 2 0 0 0"},
        {"<ONLINE>NO<TRY><NUM>0<TOTAL>5<STATUS>x", "refused"},
        {"<ONLINE>NO<TRY><NUM>1<TOTAL>5<STATUS>x<INFO>1a2", "refused"},
        {"<ONLINE>NO<TRY><NUM>1<TOTAL>5<STATUS>x<INFO>1g23", "refused"},
        {"<ONLINE>NO<USER>x<COUNT>1", "refused"},
        {"<ONLINE>NO<ID>x", "refused"},
        {"<ONLINE>MAYBE", "refused"},
        // TRACKDB
        {"<TRACKDB><INFO>ALTER<MEDIA><ID>4<TRACK><ID>9<ITEM>Text", "DoUpdate 5 4 4 9 'Text' null null"},
        {"<TRACKDB><INFO>DELETE<ITEM>Audio<ITEM>Any<ITEM>Text<ITEM>CoverArt<X>",
         "DoUpdate 5 3 0 0 'Audio' 'Any' 'Text'"},
        {"<TRACKDB><INFO>RESET", "DoUpdate 5 5 0 0 null null null"},
        {"<TRACKDB><INFO>ALTER<TRACK><ID>9<MEDIA><ID>4", "refused"},
        {"<TRACKDB><INFO>ALTER<MEDIA><ID>4<MEDIA><ID>5", "refused"},
        {"<TRACKDB><INFO>ALTER<ITEM>All", "refused"},
        {"<TRACKDB><INFO>Alter", "refused"},
        // CD
        {"<CD>1<TRAY>OPEN", "DoUpdate 6 0 1 0 0 0 0"},
        {"<CD>1<TRAY>CLOSE", "DoUpdate 6 1 1 0 0 0 0"},
        {"<CD>1<TRAY>OPEN<X>", "refused"},
        {"<CD>2<MEDIA>", "DoUpdate 262 0 2 0 0 0 0"},
        {"<CD>1<RECORD><NONE>", "DoUpdate 518 0 1 0 0 0 0"},
        {kReport, "DoUpdate 518 1 1 0 0 0 0"},
        {S(kReport, "<MEDIA><NUM>3"), "DoUpdate 518 1 1 0 0 0 0"},
        {S(kReport, "<MEDIA>"), "refused"},
        {"<CD>1<RECORD><LEFT>-1<TRACK><INDEX>2", "refused"},
        {"<CD>1<NONE>", "DoUpdate 774 0 1 0 0 0 0"},
        {"<CD>1<TYPE>AUDIO<CAN>a<CAN>b<USER>u", "DoUpdate 1030 1 1 0 'a' 'u' null"},
        {"<CD>3<TYPE>NONE<MEDIA><ID>8<USER>u<INFO>i<X>", "DoUpdate 1030 0 3 8 null 'u' 'i'"},
        {"<CD>1<TYPE>DONE", "refused"},
        {"<CD><MEDIA>", "refused"},
        {"<CD>1<EJECT>", "refused"},
        // PLAY
        {"<PLAY><FLAG><RANDOM>ON<REPEAT>OFF<X>", "DoUpdate 7 0 1 0 0 0 0"},
        {"<PLAY><FLAG><REPEAT>ON<RANDOM>ON", "refused"},
        {"<PLAY><LEVEL>80<BALANCE>-3<MUTE>ON<FIXED>YES", "DoUpdate 263 -3 80 3 0 0 0"},
        {"<PLAY><LEVEL>80<BALANCE>0<MUTE>OFF<FIXED>NO", "DoUpdate 263 0 80 0 0 0 0"},
        {"<PLAY><LEVEL>-1<BALANCE>0<MUTE>OFF<FIXED>NO", "refused"},
        {"<PLAY><LEVEL>1<BALANCE>0<MUTE>OFF", "refused"},
        // LOOKUP
        {"<LOOKUP>QUEUE<X>", "DoUpdate 8 1 0 0 0 0 0"},
        {"<LOOKUP>IDLE", "refused"},
        {S(kService, "<ITEM>Text<DONE>1<FAILED>0<LEFT>2<X>"), "DoUpdate 264 2 0 7 'Finished' 0 0"},
        {S(kService, "<X>"), "DoUpdate 264 2 0 7 'Finished' 0 0"},
        {kService, "refused"},
        {S(kService, "<ITEM>Text<DONE>1<FAILED>0"), "refused"},
        {S(kService, "<ITEM>Both<DONE>1<FAILED>0<LEFT>2"), "refused"},
        {"<LOOKUP><SERVICE><EVENT>Nope<STATUS>ACTIVE<ID>1<ONLINE><ID>7<X>", "refused"},
        // UNDERRUN
        {kUnderrun, "DoUpdate 9 0 0 0 0 0 0"},
        {"<UNDERRUN>1<TOTAL>1<TRACK>2<DROP>2<TOTAL>3<TRACK>4<TIME>3<TOTAL>5<TRACK>6<X>",
         "DoUpdate 9 0 0 0 0 0 0"},
        {"<UNDERRUN><TOTAL>1<TRACK>2<DROP><TOTAL>3<TRACK>4<TIME><TOTAL>5", "refused"},
        {"<UNDERRUN><TOTAL><TRACK>2<DROP><TOTAL>3<TRACK>4<TIME><TOTAL>5<TRACK>6", "refused"},
        {"<UNDERRUN><TOTAL>x<TRACK>2<DROP><TOTAL>3<TRACK>4<TIME><TOTAL>5<TRACK>6", "refused"},
        // PLAYLISTDB, CACHE, CONFIG, SOURCE, POWER
        {"<PLAYLISTDB>", "DoUpdate 10 0 0 0 0 0 0"},
        {"<PLAYLISTDB><X>", "refused"},
        {"<CACHE><GENRE>x<CLOSE>y", "DoUpdate 11 2 0 0 0 0 0"},
        {"<CACHE><TRACK><CLOSE>", "refused"},
        {"<CACHE><MEDIA><CLOSE><X>", "refused"},
        {"<CONFIG>Net<ITEM>Ip<HAS>10.0.0.1", "DoUpdate 12 0 0 0 'Net' 'Ip' '10.0.0.1'"},
        {"<CONFIG>Net<ITEM>Ip<HAS>", "refused"},
        {"<SOURCE>TRACKDB<INFO>", "DoUpdate 13 1 0 0 '' 0 0"},
        {"<SOURCE>CD<X>disc<SPLIST><ID>3<Y>", "DoUpdate 13 2 3 0 'disc' node:SPLIST 0"},
        {"<SOURCE>CD<X>disc<SPLIST><NUM>3", "refused"},
        {"<SOURCE>CD", "refused"},
        {"<SOURCE>DVD<X>", "refused"},
        {"<POWER><MODE>DROWSY<X>", "DoUpdate 14 4 0 0 0 0 0"},
        {"<POWER><MODE>OFF", "refused"},
        {"<POWER>1<MODE>RUN", "refused"},
        // anything else
        {"", "refused"},
        {"<VOLUME>1", "refused"},
    };
    // The rows carry no labels, so SCOPED_TRACE tags each failure with the body text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(ParseOne("UPDATE", row.first), row.second);
    }
}

// The SOURCE notification hands on the MEDIA or SPLIST node of the packet itself.
struct SourceHandler : RecordingHandler {
    // u5 is read as a node pointer and compared with the third parameter of the decoded record,
    // which for the body below is MEDIA, after SOURCE and X.
    bool DoUpdate(Packet& pkt, int code, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t u5,
                  intptr_t) override {
        const PacketParam* node = reinterpret_cast<const PacketParam*>(u5);
        const PacketParam* third = pkt.Record()->Params->Next->Next;
        seen = code == UPD_SOURCE && node == third;
        return true;
    }
    // Becomes true only when the code is UPD_SOURCE and the pointer matches, and stays false if
    // DoUpdate is never reached.
    bool seen = false;
};

TEST(ParseCmdUpdate, SourceListIsThePacketsNode) {
    // This body names a MEDIA list, while the table row above used SPLIST and was printed as
    // node:SPLIST.
    std::string text = "#t#@server@$UPDATE$<SOURCE>CD<X>disc<MEDIA><ID>3~\r\n";
    Packet packet;
    // ASSERT ends the test if decoding fails, because the handler walks the record's parameter
    // list.
    ASSERT_TRUE(packet.Decode(text.c_str(), static_cast<unsigned>(text.size())));
    SourceHandler handler;
    EXPECT_TRUE(DispatchPacket(&packet, &handler));
    EXPECT_TRUE(handler.seen);
}

}  // namespace
