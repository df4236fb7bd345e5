/*
 * Tests how a connection frames a raw byte stream into packets. Bytes are collected up to CR, the
 * packet is decoded only when LF follows, and each decoded packet is offered to every registered
 * handler. The tests call ReceiveChars directly with chosen splits and with oversize and malformed
 * input, then check what the handlers saw and what the library log recorded.
 */
#include "RcConnection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GWLog.h"
#include "Packet.h"
#include "PktCmdHandler.h"

namespace {

// A transport that reads nothing and sends nowhere: the tests feed ReceiveChars directly.
struct NullConnection : RcConnection {
    int sockReadable() override { return 0; }
    bool send(const std::string&) override { return true; }
};

// Records the command word and first tag of every packet offered to it; handles what it is told to.
struct WordHandler : PktCmdHandler {
    void CmdUnimpl(const std::string&) override {}
    bool DoAck(Packet& pkt, int, int) override { return Seen(pkt); }
    bool DoUpdate(Packet& pkt, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override {
        return Seen(pkt);
    }
    bool Seen(Packet& pkt) {
        // Tag 1 is the first parameter, so an OK acknowledgement is recorded as "ACK OK".
        seen.push_back(pkt.GetCmd() + " " + pkt.GetParamTag(1));
        return handles;
    }
    std::vector<std::string> seen;
    bool handles = true;
};

// Captures the library log with every level on, for one test.
struct LogCapture {
    LogCapture() {
        // Every level is on so Debug and SockPkt lines reach the capture. The destructor turns
        // logging off and restores stderr, so one test's capture never leaks into the next.
        GWLogSingleton::instance()->SetOptions("all");
        GWLogSingleton::instance()->SetOutput(&out);
    }
    ~LogCapture() {
        GWLogSingleton::instance()->SetOptions("none");
        GWLogSingleton::instance()->SetOutput(&std::cerr);
    }
    int Count(const std::string& text) const {
        int n = 0;
        std::string s = out.str();
        // Restarting the search one byte after each hit also counts overlapping occurrences.
        for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
        return n;
    }
    std::ostringstream out;
};

const std::string kAck = "#server#@gw@A$ACK$A<OK>~\r\n";
const std::string kUpdate = "#zone#@gw@$UPDATE$<UNSET>~\r\n";
// Text outside packets before, between and after them (noise, junk, a stray LF CR) must be
// dropped, leaving exactly the four packets.
const std::string kStream = "noise\r\n" + kAck + "junk" + kUpdate + kAck + "\n\r" + kUpdate;
const std::vector<std::string> kExpected = {"ACK OK", "UPDATE UNSET", "ACK OK", "UPDATE UNSET"};

// Cuts are absolute offsets in rising order; each feed passes the bytes since the previous cut,
// and the rest goes last.
std::vector<std::string> Feed(const std::string& stream, const std::vector<size_t>& cuts) {
    NullConnection conn;
    WordHandler handler;
    conn.AddPktHandler(&handler);
    size_t from = 0;
    for (size_t cut : cuts) {
        conn.ReceiveChars(stream.data() + from, static_cast<int>(cut - from));
        from = cut;
    }
    conn.ReceiveChars(stream.data() + from, static_cast<int>(stream.size() - from));
    return handler.seen;
}

TEST(RcConnection, AnySplitOfTheStreamGivesTheSamePackets) {
    EXPECT_EQ(Feed(kStream, {}), kExpected);
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < kStream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Feed(kStream, everyByte), kExpected);
    for (size_t cut = 1; cut < kStream.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Feed(kStream, {cut}), kExpected);
        // For cut 1, cut / 2 is 0, so this also feeds an empty first piece.
        EXPECT_EQ(Feed(kStream, {cut / 2, cut}), kExpected);
    }
}

TEST(RcConnection, TextThenCrThenLfIsDecodedOnceAfterTheLf) {
    NullConnection conn;
    WordHandler handler;
    conn.AddPktHandler(&handler);
    std::string body = kAck.substr(0, kAck.size() - 2);
    conn.ReceiveChars(body.data(), static_cast<int>(body.size()));
    conn.ReceiveChars("\r", 1);
    EXPECT_TRUE(handler.seen.empty());
    conn.ReceiveChars("\n", 1);
    EXPECT_EQ(handler.seen, std::vector<std::string>{"ACK OK"});
    // A null buffer and a negative length each add no packet.
    conn.ReceiveChars(nullptr, 0);
    conn.ReceiveChars("#", -1);
    EXPECT_EQ(handler.seen.size(), 1u);
}

// A packet whose text before CR is n bytes long: an ACK with a padded value.
std::string PacketOfLength(size_t n) {
    // The head is 18 bytes, so n - 19 padding bytes plus the '~' make the text before CR exactly n
    // bytes. This needs n of at least 19, and CR LF makes the whole packet n + 2 bytes.
    std::string head = "#s#@g@$ACK$<OK><X>";
    return head + std::string(n - head.size() - 1, 'v') + "~\r\n";
}

TEST(RcConnection, OverlongPacketIsDroppedAtItsCr) {
    LogCapture log;
    NullConnection conn;
    WordHandler handler;
    conn.AddPktHandler(&handler);
    // 1027 bytes before CR is the longest accepted. One byte more and the packet is dropped at its
    // CR with a single warning and no handler call.
    std::string longest = PacketOfLength(1027);
    std::string tooLong = PacketOfLength(1028);
    ASSERT_EQ(longest.size(), 1029u);
    conn.ReceiveChars(longest.data(), static_cast<int>(longest.size()));
    EXPECT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(log.Count("overlong packet"), 0);
    conn.ReceiveChars(tooLong.data(), static_cast<int>(tooLong.size()));
    EXPECT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(log.Count("[Warn] RcConnection::ReceiveChars: overlong packet"), 1);
    // An endless line without CR never overruns the buffer, and framing recovers afterwards.
    std::string flood(5000, 'x');
    flood[0] = '#';
    conn.ReceiveChars(flood.data(), static_cast<int>(flood.size()));
    conn.ReceiveChars(kAck.data(), static_cast<int>(kAck.size()));
    EXPECT_EQ(handler.seen.size(), 2u);
}

TEST(RcConnection, CrWithoutLfDropsThePacketAndTheByteAfterIt) {
    LogCapture log;
    NullConnection conn;
    WordHandler handler;
    conn.AddPktHandler(&handler);
    std::string body = kAck.substr(0, kAck.size() - 1);  // up to the CR
    // The first packet's CR is followed by '#' instead of LF, so that packet and the '#' are
    // dropped. The second kAck's remaining bytes then start no packet, and only the third is
    // decoded.
    std::string stream = body + kAck + kAck;             // the first '#' after CR is dropped with it
    conn.ReceiveChars(stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(
        log.Count(
            "[Warn] RcConnection::ReceiveChars: ignoring packet with no LF #server#@gw@A$ACK$A<OK>~\r\n"),
        1);
    EXPECT_EQ(handler.seen, std::vector<std::string>{"ACK OK"});
}

TEST(RcConnection, DecodeFailuresAndRefusalsAreLogged) {
    LogCapture log;
    NullConnection conn;
    WordHandler first, second;
    second.handles = false;
    conn.AddPktHandler(&first);
    conn.AddPktHandler(&second);
    const std::string bad = "@server@$ACK$<OK>~\r\n";  // starts with '@': collected, never decodes
    conn.ReceiveChars(bad.data(), static_cast<int>(bad.size()));
    // Collection of the '@' text ends at CR LF; decoding then fails, and the failure is logged
    // with the text.
    EXPECT_EQ(log.Count("[Warn] RcConnection::ReceiveChars: packet failed to decode @server@"), 1);
    conn.ReceiveChars(kAck.data(), static_cast<int>(kAck.size()));
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    // Both handlers are offered the packet, and the second one's refusal is logged once.
    EXPECT_EQ(log.Count("failed high-level parsing"), 1);
    // The 26 bytes include CR and LF, while the SockPkt line shows the packet without them.
    EXPECT_EQ(log.Count("[Debug] RcConnection::ReceiveChars: got 26 bytes in packet: #server#"), 1);
    EXPECT_EQ(log.Count("[SockPkt] >> #server#@gw@A$ACK$A<OK>~"), 1);
}

TEST(RcConnection, HandlersAreRegisteredOnceAndRemovable) {
    NullConnection conn;
    WordHandler a, b;
    EXPECT_FALSE(conn.RemovePktHandler(&a));
    conn.AddPktHandler(&a);
    conn.AddPktHandler(&b);
    conn.AddPktHandler(&a);  // moves to the end, still once
    conn.ReceiveChars(kAck.data(), static_cast<int>(kAck.size()));
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
    EXPECT_TRUE(conn.RemovePktHandler(&a));
    EXPECT_FALSE(conn.RemovePktHandler(&a));
    conn.ReceiveChars(kAck.data(), static_cast<int>(kAck.size()));
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 2u);
    // A connection that never opened reports handle -1, and close() fails.
    EXPECT_EQ(conn.getHandle(), -1);
    EXPECT_FALSE(conn.close());
}

}  // namespace
