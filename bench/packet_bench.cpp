// Encoding and decoding of a typical request and of a packet at the writer's limit.
#include <benchmark/benchmark.h>

#include <string>

#include "Packet.h"
#include "RcKeywords.h"

namespace {

using namespace RcKeywords;

// A search-list request as the library sends it.
void FillTypical(Packet& p) {
    p.SetHeader(kw_SEARCH, "GatewayConnection", ServerDestId);
    p.SetOutSeqChar('K');
    p.AddParam(kw_MEDIA, "");
    p.AddParam(kw_ARTIST, "Beatles, The <Remastered> 100%");
    p.AddParam(kw_COUNT, 40);
    p.AddParam(kw_FROM, 1);
}

// Body of exactly 1028 characters ("#a#@b@$X$" 9, "<T>" and 100 times "Caf\xE9 " escaped
// to 8 characters 803, "<U>" and 213 plain bytes 216), half of it escaped.
void FillMaximal(Packet& p) {
    p.SetHeader("X", "a", "b");
    std::string value;
    for (int i = 0; i < 100; ++i) value += "Caf\xE9 ";
    p.AddParam("T", value);
    p.AddParam("U", std::string(213, 'v'));
}

void BM_EncodeTypical(benchmark::State& state) {
    Packet p;
    FillTypical(p);
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(p.Encode(out, true));
}
BENCHMARK(BM_EncodeTypical);

void BM_DecodeTypical(benchmark::State& state) {
    Packet p;
    FillTypical(p);
    std::string text;
    p.Encode(text, true);
    Packet q;
    for (auto _ : state) benchmark::DoNotOptimize(q.Decode(text.c_str(), text.size()));
}
BENCHMARK(BM_DecodeTypical);

void BM_EncodeMaximal(benchmark::State& state) {
    Packet p;
    FillMaximal(p);
    std::string out;
    if (!p.Encode(out, true) || out.size() != 1035) state.SkipWithError("not a maximal packet");
    for (auto _ : state) benchmark::DoNotOptimize(p.Encode(out, true));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_EncodeMaximal);

void BM_DecodeMaximal(benchmark::State& state) {
    Packet p;
    FillMaximal(p);
    std::string text;
    if (!p.Encode(text, true) || text.size() != 1035) state.SkipWithError("not a maximal packet");
    Packet q;
    for (auto _ : state) benchmark::DoNotOptimize(q.Decode(text.c_str(), text.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeMaximal);

}  // namespace

BENCHMARK_MAIN();
