// Reading browse replies: one album-list page and one track page decoded from the wire and read
// into entries, the per-page work of reading a server's whole album list and each album's tracks.
#include <benchmark/benchmark.h>

#include <string>

#include "BrowseItem.h"
#include "GetCacheGenericList.h"
#include "Packet.h"

namespace {

// An OK reply page of n entries, each given by add(packet, position).
template <typename Add>
std::string page(const char* kind, int n, Add add) {
    Packet p;
    p.SetHeader("ACK", "server", "GatewayConnection");
    p.SetInSeqChar('B');
    p.AddParam("OK", "");
    p.AddParam("SEARCH", "");
    p.AddParam(kind, "");
    p.AddParam("FROM", "1");
    p.AddParam("FOR", n);
    for (int i = 1; i <= n; ++i) add(p, i);
    p.AddParam("EOF", "");
    std::string text;
    p.Encode(text, true);
    return text;
}

void readPage(benchmark::State& state, const std::string& text, int kind, int first, int n) {
    for (auto _ : state) {
        Packet reply;
        reply.Decode(text.c_str(), static_cast<unsigned>(text.size()));
        GetCacheGenericList sink(kind);
        int index = first;
        benchmark::DoNotOptimize(sink.parse(reply, 1, static_cast<uint32_t>(n), index));
        benchmark::DoNotOptimize(sink.entries().data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AlbumListPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = page("CACHE", n, [](Packet& p, int i) {
        p.AddParam("AT", i);
        p.AddParam("NAME", "Abbey Road " + std::to_string(i));
        p.AddParam("ID", 1000 + i);
        p.AddParam("ARTIST", "The Beatles");
        p.AddParam("GENRE", "Rock");
    });
    readPage(state, text, LT_MEDIA, 6, n);
}
BENCHMARK(BM_AlbumListPage)->Arg(1)->Arg(10);

void BM_TrackPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = page("MEDIA", n, [](Packet& p, int i) {
        p.AddParam("AT", i);
        p.AddParam("ID", 5000 + i);
        p.AddParam("NAME", "Come Together " + std::to_string(i));
        if (i % 4 == 0) p.AddParam("NONE", "");
    });
    readPage(state, text, LT_ALBUMTRACKS, 6, n);
}
BENCHMARK(BM_TrackPage)->Arg(1)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
