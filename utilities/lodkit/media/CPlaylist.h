// A playlist of a server: its name, id and the server ids of its tracks in order.
// Copied by value; moved without copying. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPlaylist {
  public:
    CPlaylist() = default;
    virtual ~CPlaylist() = default;
    // Copies and moves every field; a move takes the name's and the ids' storage.
    CPlaylist(const CPlaylist&) = default;
    CPlaylist(CPlaylist&&) = default;
    CPlaylist& operator=(const CPlaylist&) = default;
    CPlaylist& operator=(CPlaylist&&) = default;

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    uint32_t GetId() const { return Id; }
    void SetId(uint32_t id) { Id = id; }
    std::vector<uint32_t>& GetTrackIds() { return TrackIds; }
    const std::vector<uint32_t>& GetTrackIds() const { return TrackIds; }

    // The Name shortened for messages.
    std::string GetDisplayName() const;

  private:
    std::string Name;
    uint32_t Id = 0;
    std::vector<uint32_t> TrackIds;  // the server ids of its tracks, in order
};

// The playlists of a server.
using CPlaylistList = std::vector<CPlaylist>;
