// Receive-side throughput: bytes cut into packets by RcConnection, decoded and dispatched to a
// handler, fed in reads of up to 300 bytes as the receive thread does. Reports packets per second.
#include <benchmark/benchmark.h>

#include <string>

#include "Packet.h"
#include "PktCmdHandler.h"
#include "RcConnection.h"

namespace {

struct BenchConnection : RcConnection {
    int sockReadable() override { return 0; }
    bool send(const std::string&) override { return true; }
};

// Accepts what the client acts on, as the library's dispatcher does.
struct ClientHandler : PktCmdHandler {
    void CmdUnimpl(const std::string&) override {}
    bool DoAck(Packet&, int, int) override { return ++handled > 0; }
    bool DoUpdate(Packet&, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override {
        return ++handled > 0;
    }
    bool DoBroadcast(Packet&) override { return ++handled > 0; }
    int64_t handled = 0;
};

// One ACK of a browse reply, one play-position UPDATE and one TRACKDB UPDATE.
const std::string kTraffic =
    "#server#@GatewayConnection@A$ACK$A<OK><TOTAL>120<FROM>1<FOR>20<ID>4711<NAME>Abbey Road<ARTIST>The "
    "Beatles<GENRE>Rock~\r\n"
    "#zone1#@GatewayConnection@$UPDATE$<MODE>PLAY<ID>5<POS>0:02:03<MSECS>250<NUM>3<ORIG>3~\r\n"
    "#server#@GatewayConnection@$UPDATE$<TRACKDB><INFO>ALTER<MEDIA><ID>4<TRACK><ID>9<ITEM>Text~\r\n";
constexpr int kPacketsPerRound = 3;

void Feed(BenchConnection& conn, const std::string& stream) {
    for (size_t at = 0; at < stream.size(); at += 300) {
        size_t n = stream.size() - at < 300 ? stream.size() - at : 300;
        conn.ReceiveChars(stream.data() + at, static_cast<int>(n));
    }
}

void BM_FrameAndDispatch(benchmark::State& state) {
    std::string stream;
    for (int i = 0; i < state.range(0); ++i) stream += kTraffic;
    BenchConnection conn;
    ClientHandler handler;
    conn.AddPktHandler(&handler);
    Feed(conn, stream);
    if (handler.handled != state.range(0) * kPacketsPerRound) {
        state.SkipWithError("traffic not dispatched");
        return;
    }
    for (auto _ : state) Feed(conn, stream);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kPacketsPerRound);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_FrameAndDispatch)->Arg(1)->Arg(100);

// Dispatch alone, of one decoded UPDATE: the parser and bridge without framing or decoding.
void BM_DispatchUpdate(benchmark::State& state) {
    const std::string text = "#zone1#@GatewayConnection@$UPDATE$<MODE>PLAY<ID>5<POS>0:02:03<MSECS>250~\r\n";
    Packet packet;
    packet.Decode(text.c_str(), static_cast<unsigned>(text.size()));
    ClientHandler handler;
    if (!DispatchPacket(&packet, &handler)) {
        state.SkipWithError("update not dispatched");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(DispatchPacket(&packet, &handler));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchUpdate);

}  // namespace

BENCHMARK_MAIN();
