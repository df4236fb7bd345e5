// Writing and reading the backup catalogue of 5000 albums of 12 tracks each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CBackupXML.h"

namespace {

constexpr int kAlbums = 5000;
constexpr int kTracks = 12;

CAlbumList MakeAlbums() {
    CAlbumList albums;
    for (int a = 0; a < kAlbums; ++a) {
        CAlbum album;
        album.SetArtist("Artist " + std::to_string(a % 300));
        album.SetTitle("Album title number " + std::to_string(a) + " & friends");
        album.SetGenre("Rock");
        album.SetSubGenre("Caf\xE9");
        album.SetCDDBID("8a0b4c0d");
        for (int t = 1; t <= kTracks; ++t) {
            CTrack track;
            track.SetName("Track name " + std::to_string(t));
            track.SetType(1);
            track.SetLength(200 + t);
            track.SetHasMedia(true);
            track.SetMediaFileName("E:\\Orvo Server Backup\\Album title number " + std::to_string(a) + "\\" +
                                   std::to_string(t) + "_Track name.enc");
            album.GetTracks().push_back(track);
        }
        albums.push_back(album);
    }
    return albums;
}

std::string CataloguePath() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/lodkit-bench-catalogue-" +
           std::to_string(getpid()) + ".xml";
}

void BM_WriteCatalogue(benchmark::State& state) {
    const CAlbumList albums = MakeAlbums();
    const std::string path = CataloguePath();
    for (auto _ : state) {
        CBackupXML xml;
        xml.CreateDocument(albums);
        xml.SaveDocument(path);
    }
    std::remove(path.c_str());
}

void BM_ReadCatalogue(benchmark::State& state) {
    const std::string path = CataloguePath();
    {
        CBackupXML xml;
        xml.CreateDocument(MakeAlbums());
        xml.SaveDocument(path);
    }
    for (auto _ : state) {
        CBackupXML xml;
        xml.Initialise();
        xml.LoadDocument(path);
        CAlbumList albums;
        xml.ReadAlbums(albums);
        if (albums.size() != kAlbums) state.SkipWithError("wrong album count");
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_WriteCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
