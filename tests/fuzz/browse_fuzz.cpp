// Feeds arbitrary bytes, as server replies, to a browse gateway with one request of each family
// outstanding: cached album and artist lists, an album's tracks, a track's and an album's details,
// a preset, free space and a delete. Replies are matched by sequence character, so mutated
// acknowledgements reach the reply parsers, the paging follow-ups and the listener fan-out; the
// listener reads every entry and text it is handed, so a dangling one shows up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "BrowseGateway.h"
#include "CmdGateway.h"
#include "Gateway.h"
#include "RcConnection.h"

namespace {

struct FuzzConnection : RcConnection {
    int sockReadable() override { return 0; }
    bool send(const std::string&) override { return true; }
};

// Touches every byte it is handed.
class ReadingListener : public BrowseGWCB {
  public:
    void BGCB_ack_list_media(int, GWCmdResult r, uint32_t, std::vector<BrowseItem>& e) override {
        read(r, &e);
    }
    void BGCB_ack_list_artist(int, GWCmdResult r, uint32_t, std::vector<BrowseItem>& e) override {
        read(r, &e);
    }
    void BGCB_ack_media_tracks(int, GWCmdResult r, bool, std::vector<BrowseItem>* e) override { read(r, e); }
    void BGCB_ack_media(int, GWCmdResult r, const BrowseItem& a, const std::string& t, uint32_t,
                        const std::string& s, const RcHMS&, bool, bool) override {
        read(r, nullptr);
        item(a);
        sum += t.size() + s.size();
    }
    void BGCB_ack_track(int, GWCmdResult r, const BrowseItem& t, const std::string& a, const std::string& ty,
                        const RcHMS&, int, bool, const BrowseItem& al, const RcHMS&, uint32_t) override {
        read(r, nullptr);
        item(t);
        item(al);
        sum += a.size() + ty.size();
    }
    void BGCB_ack_preset_set(int, GWCmdResult r, uint32_t, const std::string& n) override {
        read(r, nullptr);
        sum += n.size();
    }
    void BGCB_ack_delete(int, GWCmdResult r) override { read(r, nullptr); }

    size_t sum = 0;

  private:
    void item(const BrowseItem& i) {
        for (const std::string* s : {&i.name, &i.artist, &i.genre})
            for (char c : *s) sum += static_cast<unsigned char>(c);
    }
    void read(const GWCmdResult& r, const std::vector<BrowseItem>* e) {
        sum += r.toString().size();
        if (e)
            for (const BrowseItem& i : *e) item(i);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzConnection conn;
    ReadingListener listener;
    {
        Gateway gw("GatewayConnection", nullptr);
        gw.getCmdGateway()->setConnection(&conn);
        gw.GetDests(false, false, true);  // WHO takes 'A'
        BrowseGateway* bg = gw.getBrowseGateway();
        bg->registerCB(&listener);
        bg->doCacheListMedia("", false, 1, 999999);   // B
        bg->searchMediaTracks(7, 1, 999, true);       // C
        bg->searchTrack(9, true);                     // D
        bg->searchMedia(5);                           // E
        bg->presetSet(3, 0, 0, "", true, "All");      // F
        bg->statusFree();                             // G
        bg->statusFreeId(2);                          // H
        bg->deleteMedia(12, true);                    // I
        bg->doCacheListArtists("Abba", true, 1, 10);  // J
        bg->setTrackDBUpdates(true, 7);               // K
        conn.ReceiveChars(reinterpret_cast<const char*>(data), static_cast<int>(size));
        gw.getCmdGateway()->clearConnection();
    }
    static volatile size_t sink;
    sink = sink + listener.sum;  // keeps the reads
    return 0;
}
