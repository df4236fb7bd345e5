// CLKAlbumMatcher: pairs each album of a source list with the destination album that stands for it,
// if any, a destination album standing for one source album at most; says how the tracks of each
// pair stand to each other (LKCopyCheck); and names the destination's possible copies left standing
// for none (UnheldCopies). A source album with a CDDB id matches destination albums with that id (one of
// another title or artist only as another album, never as a copy); one without, when names count,
// those with its title, artist and genre (exact, case-sensitive). What a destination album is,
// its tracks and their details say (LKCompareCopy). The rounds, in order: exact copies (the album
// holding a source album's tracks exactly goes to it); each possible copy to its best source
// album (the better kinds first), where a copy is of one disc: one that could be the copy of
// several different discs goes to none, and one with no track at all is a copy cut short of any;
// then, where the rule allows, an album that is no copy holds one source album of its key; last,
// what is named: a possible copy that stands for no source album (UnheldCopies). The
// destination's albums are looked up through hashes of their keys and the tracks they hold, with a
// taken flag; the tracks of an album are read only when another album shares its key, once, into
// the matcher's own copy of it.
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
    // A destination album that may be a copy of a source album but stands for none.
    struct Unheld {
        std::size_t there = 0;      // index in the destination's albums
        bool severalDiscs = false;  // it could be the copy of several different discs; otherwise
                                    // every album it could be a copy of is held by another
        bool identical = false;     // not of several discs, and it holds the tracks of one it could be
                                    // a copy of exactly (kSame), as the album holding that one does
    };

    CLKAlbumMatcher(CAlbumList existing, Rules rules);

    // Matches each album of sources (in order) to a destination album, round by round (the header
    // above); one Match per source album, and the possible copies left standing for none in
    // UnheldCopies.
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
    // The possible copies the last MatchAll left standing for no source album, in their order.
    const std::vector<Unheld>& UnheldCopies() const { return unheld_; }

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

    // How a destination album stands to the discs it could be a copy of.
    struct Candidacy {
        std::size_t candidates = 0;  // source albums it could be a copy of
        std::string disc;            // the tracks of the first of them (DiscOf_)
        bool severalDiscs = false;   // another of them has other tracks
        bool same = false;           // it holds one of them exactly (kSame)
    };

    // The key of the albums album can match: its CDDB id, or its title, artist and genre when
    // names count; empty when it matches none.
    std::string KeyOf_(const CAlbum& album) const;
    // Finds the group of each source album's key, and reads the tracks of both sides where one
    // is found.
    void Prepare_(const CAlbumList& sources, const ReadTracks& readSource, const ReadTracks& readThere);
    // Reads source album s's tracks into sourceRead_ with readSource (when there is one) and points
    // judged_[s] at the tracks it is judged by.
    void ReadSource_(const CAlbumList& sources, std::size_t s, const ReadTracks& readSource);
    // Source album s stands for destination album there, whose tracks stand to its so.
    void Take_(std::size_t s, std::size_t there, LKCopyCheck copy);
    // Round 1, exact copies: the album holding exactly a source album's tracks (those with media,
    // or all) goes to it, so that an album held whole is never taken for another's copy.
    void TakeExactCopies_(const CAlbumList& sources);
    // Round 2, each possible copy to its best source album: the better kinds first, then those of a
    // CDDB id, then the copy holding more. A copy is of one disc: one that could be the copy of
    // several different discs is taken only as exactly one's (kSame); one with no track at all
    // holds nothing, and goes, cut short, to the first album of its key not held.
    void TakeBestCopies_(const CAlbumList& sources);
    // Whether destination album there could be the copy of several different discs; one with no
    // track at all holds nothing, and is the copy cut short of any.
    bool OfSeveralDiscs_(std::size_t there) const;
    // Round 3, where the rule allows: an album that is no source album's possible copy holds one
    // of its key.
    void TakeOthers_(const CAlbumList& sources);
    // Round 4, what is named: each possible copy that stands for no source album.
    void NameUnheld_();
    // Whether a match of kind is allowed for album (by names, the tracks may have to agree).
    bool Allowed_(const CAlbum& album, LKCopyKind kind) const;
    // How destination album i stands to source album s of sources: by the tracks it is judged by,
    // and never as a copy when they share a CDDB id but not the title and artist.
    LKCopyCheck Compare_(const CAlbumList& sources, std::size_t s, std::size_t i) const;
    // Which disc source album s is: its tracks with their details, or, where they cannot all be
    // compared, its own.
    std::string DiscOf_(std::size_t s) const;
    // Reads the tracks of every destination album of group once, and indexes them by their tracks.
    void ReadGroup_(const Group& group, const ReadTracks& readThere);
    // The first album not taken of key whose tracks are tracks, which the caller takes (Take_); kNone
    // when none. The cursor passes it.
    std::size_t NextByTracks_(const std::string& key, const std::string& tracks);
    // The pairs of the possible copies among the destination albums not taken, and in candidacy_
    // the discs each could be a copy of.
    std::vector<Pair> Possible_(const CAlbumList& sources);

    CAlbumList existing_;                            // the destination's albums
    Rules rules_;                                    // which albums match
    std::vector<bool> taken_;                        // a destination album stands for one at most
    std::vector<bool> read_;                         // whether its tracks were read
    std::unordered_map<std::string, Group> groups_;  // by key (KeyOf_)
    // By key and tracks with their details, for the albums whose tracks were read.
    std::unordered_map<std::string, Candidates> byTracks_;
    std::vector<CTrackList> sourceRead_;     // by source album: the tracks read for it
    std::vector<const CTrackList*> judged_;  // by source album: what it is judged by
    // For the call of MatchAll under way:
    std::vector<Match> matches_;              // by source album
    std::vector<const Group*> sourceGroups_;  // by source album: its key's group; null: none
    std::vector<Candidacy> candidacy_;        // by destination album
    std::vector<Unheld> unheld_;              // what was left standing for none
};
