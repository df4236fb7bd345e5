// CLKAlbumMatcher: decides which album of a destination stands for which album of a source list,
// one to one. A source album with a CDDB id matches destination albums with that id (one of
// another title or artist only as another album, never as a copy); one without, when names count,
// those with its title, artist and genre (exact, case-sensitive). What a destination album is,
// its tracks and their details say (LKCompareCopy): the album holding a source album's tracks
// exactly goes to it first; then each possible copy goes to the source album it is the best copy
// of, the better kinds first, except that one that could be the copy of several source albums is
// taken by none of them; then, where the rule allows, an album that is no copy holds one source
// album of its key. The destination's albums are looked up through hashes of their keys and the
// tracks they hold, with a taken flag; the tracks of an album are read only when another album
// shares its key, once, into the matcher's own copy of it.
// Owns its copy of the destination's albums and the source tracks it read; borrows the source list
// for a call and after it (SourceTracks); the readers are borrowed for a call. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/LKAlbumCopy.h"
#include "media/CAlbumList.h"

class CLKAlbumMatcher {
  public:
    // Which albums match besides those of equal CDDB id.
    struct Rules {
        bool byNames = false;          // albums without CDDB id match by title, artist and genre
        bool namesNeedTracks = false;  // and then only when the tracks say so (not kOther)
    };
    // Fills an album's tracks with their details (names, server ids, media flags, types and
    // lengths); may throw.
    using ReadTracks = std::function<void(CAlbum&)>;
    // What one source album matched: none (there == kNone), or the destination album and how its
    // tracks stand to the source's.
    struct Match {
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t there = kNone;  // index in the destination's albums
        LKCopyCheck copy;
    };

    CLKAlbumMatcher(CAlbumList existing, Rules rules);

    // Matches each album of sources (in order) to a destination album; one Match per source album.
    // readSource fills a source album's tracks, on the matcher's copy of it; empty, the albums'
    // own tracks count (a catalogue's). readThere fills a destination album's (on the matcher's
    // copy). Their failures pass on. sources is left as it is, and must stay so, alive, while
    // SourceTracks is used.
    std::vector<Match> MatchAll(const CAlbumList& sources, const ReadTracks& readSource,
                                const ReadTracks& readThere);

    // The destination's album i, with the tracks read for the match.
    const CAlbum& There(std::size_t i) const { return existing_[i]; }
    // The tracks source album s of the last MatchAll was judged by: those read for it, or its own.
    const CTrackList& SourceTracks(std::size_t s) const { return *judged_[s]; }

  private:
    using Group = std::vector<std::size_t>;  // destination albums of one key, in their order
    // Destination albums of one key and tracks, and the first that may not be taken yet.
    struct Candidates {
        Group members;
        std::size_t next = 0;
    };
    // A source album (index s) that a destination album (index there) could be a copy of.
    struct Pair {
        std::size_t s = 0;
        std::size_t there = 0;
        LKCopyCheck copy;
    };

    // The key of the albums album can match: its CDDB id, or its title, artist and genre when
    // names count; empty when it matches none.
    std::string KeyOf_(const CAlbum& album) const;
    // Reads source album s's tracks into sourceRead_ with readSource (when there is one) and points
    // judged_[s] at the tracks it is judged by.
    void ReadSource_(const CAlbumList& sources, std::size_t s, const ReadTracks& readSource);
    // Whether a match of kind is allowed for album (by names, the tracks may have to agree).
    bool Allowed_(const CAlbum& album, LKCopyKind kind) const;
    // How destination album i stands to source album s of sources: by the tracks it is judged by,
    // and never as a copy when they share a CDDB id but not the title and artist.
    LKCopyCheck Compare_(const CAlbumList& sources, std::size_t s, std::size_t i) const;
    // Reads the tracks of every destination album of group once, and indexes them by their tracks.
    void ReadGroup_(const Group& group, const ReadTracks& readThere);
    // Takes the first album not taken of key whose tracks are tracks; kNone when none.
    std::size_t TakeByTracks_(const std::string& key, const std::string& tracks);
    // The pairs of the possible copies among the albums of groups, and in *copies how many source
    // albums each destination album could be a copy of.
    std::vector<Pair> Possible_(const CAlbumList& sources, const std::vector<const Group*>& groups,
                                std::vector<std::size_t>* copies) const;

    CAlbumList existing_;                            // the destination's albums
    Rules rules_;                                    // which albums match
    std::vector<bool> taken_;                        // a destination album stands for one at most
    std::vector<bool> read_;                         // whether its tracks were read
    std::unordered_map<std::string, Group> groups_;  // by key (KeyOf_)
    // By key and tracks with their details, for the albums whose tracks were read.
    std::unordered_map<std::string, Candidates> byTracks_;
    std::vector<CTrackList> sourceRead_;     // by source album: the tracks read for it
    std::vector<const CTrackList*> judged_;  // by source album: what it is judged by
};
