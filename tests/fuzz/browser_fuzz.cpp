// Plays a server's side of a remote-control connection from arbitrary bytes, as the program meets
// it: a CGatewayConnection connects to a loopback listener on port 6789 and is opened as the engines
// open a server (woken, then initialised), and its browser lists the albums, reads the first two
// albums' tracks and their details, deletes an album and a track, alters an album and lists the
// playlists and a playlist's tracks. The input is
// the server's answers, cut at zero bytes into parts: the first goes out when the connection opens,
// each next one when a request (a line) has come in; when they run out the server ends the stream.
// So the answers reach the gateway's reply parsers and the browser's listeners on the receive thread,
// and what they recorded reaches the browser's requests. Every failure must come out as the
// program's own exception; anything else escapes and is a fault.
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "FuzzPeer.h"
#include "connection/CBrowser.h"
#include "connection/CGatewayConnection.h"
#include "media/CAlbumList.h"
#include "media/CPlaylist.h"
#include "messages/CPellaxException.h"
#include "program/LKMessageBases.h"
#include "settings/CLKSettings.h"

namespace {

constexpr uint16_t kRemoteControlPort = 6789;

// The server's side: accepts one connection (giving up once `done` is set without one), sends the
// first part, then the next part for every line end ('\r') the client sends, and ends the stream
// when the parts run out.
void serve(int listener, const std::vector<std::string>& parts, const std::atomic<bool>& done) {
    const int fd = fuzzpeer::Accept(listener, done);
    if (fd < 0) return;
    auto send = [fd](const std::string& part) {
        return fuzzpeer::SendAll(fd, reinterpret_cast<const uint8_t*>(part.data()), part.size());
    };
    bool open = send(parts[0]);
    char request[4096];
    for (size_t next = 1; open && next < parts.size();) {
        const ssize_t got = ::recv(fd, request, sizeof request, 0);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got && open && next < parts.size(); ++i)
            if (request[i] == '\r') open = send(parts[next++]);
    }
    fuzzpeer::Finish(fd);
}

std::vector<std::string> partsOf(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

// Runs step; the program's own exceptions are its failures, and a failed step ends nothing.
template <typename Step>
bool attempt(Step step) {
    try {
        step();
        return true;
    } catch (const CPellaxException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static const bool ready = [] {
        InitMessageBases();
        CGatewayConnection::SetRequiredVersion(1, 2, 4, 0);
        CLKSettings& s = CLKSettings::Get();
        // A wait the input does not answer ends at its time-out, and loses the server for good, so
        // that every later one fails at once: short, as it decides no verdict.
        s.requestWaitMs = s.trackListWaitMs = s.albumEditWaitMs = 30;
        s.receivePauseMs = 1;
        s.standbyLimitMs = 30;
        s.standbyPollPauseMs = 1;
        s.wakeSleepMs = 0;
        return true;
    }();
    (void)ready;
    static fuzzpeer::Listener listener(kRemoteControlPort);
    static const std::string host = fuzzpeer::Dotted(listener.address);

    const std::vector<std::string> parts = partsOf(data, size);
    std::atomic<bool> done{false};
    std::thread server(serve, listener.fd, std::cref(parts), std::cref(done));
    {
        CGatewayConnection connection;
        if (attempt([&] { connection.Connect(host, kRemoteControlPort, false); })) {
            attempt([&] { connection.SetStandby(false); });
            attempt([&] { connection.Initialise(true, true, true, true); });
            CBrowser& browser = connection.GetBrowser();
            CAlbumList albums;
            attempt([&] { browser.GetAlbums(albums); });
            albums.resize(2);
            for (CAlbum& album : albums) attempt([&] { browser.GetAlbumTracks(album); });
            attempt([&] { browser.DeleteAlbum(albums[0]); });
            CTrackList& tracks = albums[1].GetTracks();
            if (!tracks.empty()) attempt([&] { browser.DeleteTrack(tracks.front()); });
            attempt([&] { browser.AlterAlbum(albums[1]); });
            CPlaylistList playlists;
            attempt([&] { browser.GetPlaylists(playlists); });
            CPlaylist playlist;
            if (!playlists.empty()) playlist = playlists.front();
            attempt([&] { browser.GetPlaylistTracks(playlist); });
        }
        connection.Disconnect();
    }
    done = true;
    server.join();
    return 0;
}
