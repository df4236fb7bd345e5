// BrowseCacheAlbumTracks: the client-side list of one album's tracks. It loads them with SEARCH
// MEDIA TRACK (marking those without audio), can hide the tracks without audio, deletes a track,
// fetches the album's name, artist and genre, and follows the server's track-database updates,
// which BrowseGateway passes to every registered album-tracks list.
// Lifetime: as CacheBrowseTracks; registered with its gateway's BrowseGateway from construction to
// destruction. Threads: loads, album information, deletes, plays and updates complete on the
// receive thread (rebuildVisible_ replaces the visible vector there; a delete's result is kept under its
// own lock, as the caller polls it); the rest as CacheBrowseTracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowseDeleteResult.h"
#include "CacheBrowseTracks.h"
#include "TrackDBUpdate.h"

class RcCmd_DELETE_ID;
class RcCmd_SEARCH_MEDIA;
class RcCmd_SEARCH_MEDIA_TRACK;

class BrowseCacheAlbumTracks : public CacheBrowseTracks {
  public:
    // REQUIRES: gw has a BrowseGateway. Sends nothing: the factory asks for the album's details
    // (refreshMediaIfIncomplete) once it holds its reference.
    BrowseCacheAlbumTracks(GatewayBase* gw, uint32_t albumId, bool showAll, const std::string& name,
                           const std::string& artist, const std::string& genre, bool fetchInfo);
    ~BrowseCacheAlbumTracks() override;

    int getState() override { return state_; }
    // Loads the tracks anew (also when BCI_Ready); -1 while a load is outstanding.
    int resynch() override;
    // Deletes the track on the server; the entry stays until an update marks it without audio.
    int deleteItem(uint32_t trackId) override;
    int delete_result(GWCmdResult& out) override;
    int getListType() override { return LT_ALBUMTRACKS; }
    void Invalidate() override;
    std::vector<BrowseItem>* getList_() override { return &visible_; }

    // A track-database update of the server, from BrowseGateway::HandleTrackDBUpdate.
    virtual void TrackDBUpdate(const struct TrackDBUpdate& u);
    // Asks the server for the album's name, artist and genre.
    void refreshMedia();
    // refreshMedia when fetchInfo was given and the name, artist or genre is empty.
    void refreshMediaIfIncomplete();
    // True when the album's tracks as last loaded (hidden ones included) hold trackId.
    bool hasTrack(uint32_t trackId) const;
    // The number of all loaded tracks, with or without audio; -1 unless BCI_Ready.
    int getTotalCount(int& out);

    const std::string& artist() const { return artist_; }
    const std::string& genre() const { return genre_; }

    void ack_SEARCH_MEDIA_TRACK(RcCmd_SEARCH_MEDIA_TRACK* cmd, GWCmdResult& r);
    void ack_SEARCH_MEDIA(RcCmd_SEARCH_MEDIA* cmd, GWCmdResult& r);
    void ack_DELETE_ID(RcCmd_DELETE_ID* cmd, GWCmdResult& r);

  private:
    void dochangedtracks_();
    void rebuildVisible_();
    void docallback_(int tid, int op, int result, GWCmdResult& r);
    // Applies the pending changes as the state allows.
    void apply_();
    void invalidate_();
    void addChange_(uint32_t trackId, bool media);

    std::string artist_;
    std::string genre_;
    bool fetchinfo_;
    int state_ = BCI_NeedSynch;
    std::vector<BrowseItem> all_;      // every track as last loaded
    std::vector<BrowseItem> visible_;  // the tracks the cursor moves over
    std::vector<BrowseItem> changes_;  // pending {track id, audio flag} changes from updates
    std::vector<BrowseItem> load_;     // the buffer the track request fills
    bool showall_;                     // list tracks without audio too
    bool loaded_ = false;              // a load has completed
    bool invalidated_ = false;         // Invalidate arrived while BCI_Pending
    BrowseDeleteResult deletes_;       // the last delete: its id, status and result
};
