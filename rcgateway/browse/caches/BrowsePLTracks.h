// BrowsePLTracks: an editable copy of one playlist's track list (at most 100 tracks). It loads the
// playlist's tracks, offers them through the client-side cursor of CacheBrowseTracks (entries
// numbered by position), is edited locally (add a track, an album's or playlist's tracks with audio,
// the tracks of every album of an artist or genre list; move, delete, rename) and writes itself
// back with SEARCH COMMIT of its track ids, or deletes the playlist when it is empty and was made to.
// A list that holds only the first 100 tracks of a longer playlist is never written back.
// Lifetime: reference counted; made by BrowseGateway::createPLTracks and createNewPLTracks; every
// request holds a reference on it, and so does each step of an artist or genre walk. Registered
// with nothing. *gw must outlive it.
// Threads: edits and the cursor on the caller's thread; completions and the walk on the receive
// thread. No lock: the caller serialises its calls with the completions (wait for BGCB_ack_iter).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseGWCB.h"
#include "CacheBrowseTracks.h"
#include "GWCmdResult.h"

class RcCmd_SEARCH_COMMIT_ID;
class RcCmd_SEARCH_MEDIA_TRACK;

// The states of a BrowsePLTracks.
enum BPLTState : int {
    BPLT_Ready = 1,        // loaded or new; editing and flushing allowed
    BPLT_UnInit = 2,       // not loaded (an existing playlist before its load, or after a failed one)
    BPLT_Load = 3,         // a load is outstanding
    BPLT_AddAlbum = 4,     // an album's tracks are being fetched
    BPLT_AddPlaylist = 5,  // another playlist's tracks are being fetched
    BPLT_AddArtGen = 6,    // the albums of an artist or genre list are being walked
    BPLT_Flush = 7,        // a write-back is outstanding
};

// The state's name ("BPLT_Ready", ...); empty for another value.
std::string bpltStateToString(int state);

class BrowsePLTracks : public CacheBrowseTracks, public BrowseGWCB {
  public:
    static constexpr int kMaxTracks = 100;

    // An existing playlist, not loaded yet (BPLT_UnInit).
    BrowsePLTracks(uint32_t playlistId, const std::string& name, GatewayBase* gw, bool deleteWhenEmpty);
    // A new, empty playlist with id 0 (BPLT_Ready, modified); its first write creates it.
    BrowsePLTracks(const std::string& name, GatewayBase* gw, bool deleteWhenEmpty);
    ~BrowsePLTracks() override;

    // BCI_Ready in BPLT_Ready, BCI_Pending in every other state.
    int getState() override { return status_ == BPLT_Ready ? BCI_Ready : BCI_Pending; }
    // Loads the playlist (from BPLT_Ready or BPLT_UnInit); the command id, or -1.
    int resynch() override;
    int getListType() override { return LT_PLTRACKS; }
    void Invalidate() override;
    std::vector<BrowseItem>* getList_() override { return &tracks_; }

    // Writes the list back, or deletes the playlist when it is empty and deleteWhenEmpty was given;
    // the request's id, or -1 outside BPLT_Ready or when the list does not hold the whole playlist.
    int flush();
    // Removes the current entry; false when there is none or a load, addition or write is running.
    bool Delete();
    // Moves the current entry to position to; false unless BPLT_Ready and both positions exist.
    bool moveCurrent(uint32_t to);
    // Inserts a copy of track after the current entry, which it becomes; false unless BPLT_Ready,
    // or when the list is full (reported as BCI_ListFull).
    bool add_track(const BrowseItem& track);
    // Adds every track with audio of an album or playlist after the current entry, then writes the
    // list back; the fetch's id, or -1 outside BPLT_Ready or when the list cannot be written back.
    int add_album(uint32_t albumId);
    int add_playlist(uint32_t playlistId);
    // Adds the tracks with audio of every album of a server-side album list (an artist's or genre's
    // albums, which must still need their synchronisation), then writes the list back. Takes over
    // one reference of albums, released when the walk ends (or at once when refused). The result of
    // the album list's resynch, or -1 outside BPLT_Ready or when the list cannot be written back.
    // When a server update makes the album list stale, the walk goes on once it is synchronised
    // again on the album last added, and fails (BCI_Error) when that album is gone.
    int add_artgen(BrowseCacheIter* albums);
    // Renames the playlist on the server (ALTER PLAYLIST); the result goes to the gateway's listeners.
    void rename(const std::string& name);
    // The number of tracks; -1 outside BPLT_Ready.
    int getTrackCount(int& out) { return getCount(out); }

    int status() const { return status_; }
    bool modified() const { return modified_; }
    bool moreOnServer() const { return moreonserver_; }

    // Completions (receive thread).
    void ack_RcCmd_SEARCH_MEDIA_TRACK_load(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r);
    void ack_RcCmd_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r);
    // The write-back ended: after the last chunk's reply, or at the first failed chunk.
    virtual void ack_SEARCH_COMMIT_ID(RcCmd_SEARCH_COMMIT_ID* cmd, GWCmdResult r);
    // The walked album list's completions.
    void BGCB_ack_iter(int tid, int op, int result, const GWCmdResult& r) override;

  private:
    bool add_track_(const BrowseItem& track);
    void renumberAll_();
    int fetchTracks_(uint32_t id, const char* kind);
    // Inserts the fetched tracks with audio; false when the list filled up.
    bool insertFetched_();
    // What a step of the walk led to: the walk goes on from a completion to come, it is at the last
    // album, or it stopped (the album list refused).
    enum class WalkStep { on, last, stopped };
    WalkStep walkOn_();
    // After an album's tracks (outcome BCI_OK) steps the walk on; otherwise, or at the last album,
    // ends it and reports outcome, BCI_Error when it stopped.
    void continueWalk_(int tid, int outcome, const GWCmdResult& r);
    // Ends a walk: detaches from the album list and releases it; BPLT_Ready again.
    void endWalk_();
    // Ends a walk or an addition: reports it, then writes the list back.
    void finishAddition_(int tid, int outcome, const GWCmdResult& r);
    // Leaves the state as it is and returns false, with Warn "BrowsePLTracks::<op> - status_ %s",
    // unless the list is BPLT_Ready.
    bool readyFor_(const char* op);
    // readyFor_, and false with Warn "BrowsePLTracks::<op> - the list does not hold the whole
    // playlist" when the last load left tracks on the server: writing it back would delete them.
    bool writableFor_(const char* op);

    bool deletewhenempty_;               // a flush of an empty list deletes the playlist
    bool modified_;                      // the copy has changes that are not on the server
    int status_;                         // a BPLTState
    std::vector<BrowseItem> tracks_;     // the tracks the cursor moves over
    bool moreonserver_ = false;          // the last load ended without the server's EOF
    std::vector<BrowseItem> fetch_;      // the buffer the track requests fill
    BrowseCacheIter* walked_ = nullptr;  // the album list being walked; one reference held
    uint32_t walkAlbum_ = 0;             // the album of the walk whose tracks were fetched last
    bool resuming_ = false;              // the walked list is synchronising again after an update
};
