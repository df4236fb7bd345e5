/*
 * Pairs each source album with at most one existing album. Existing albums are grouped under a
 * CDDB-id key and, with byNames, also under a title/artist/genre key. Prepare_ reads the tracks of
 * every group a source hits and indexes each album read under its key plus its track details. Four
 * passes then take exact copies, the best ranked comparisons, and leftovers for sources allowed a
 * kOther match, and finally list the untaken albums that had candidates. taken_ keeps each
 * existing album to one source.
 */
#include "engines/CLKAlbumMatcher.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// text with its length in front, so that joined texts never run into one another.
void AppendField(std::string* out, const std::string& text) {
    *out += std::to_string(text.size());
    *out += ':';
    *out += text;
}

// The "C" prefix keeps an id key apart from a names key: id "ab" gives "C2:ab".
std::string CddbKey(const std::string& cddbId) {
    std::string key = "C";
    AppendField(&key, cddbId);
    return key;
}

// Title "X", artist "Yz" and an empty genre give "N1:X2:Yz0:"; the length prefix keeps "a"+"bc"
// apart from "ab"+"c".
std::string NamesKey(const CAlbum& album) {
    std::string key = "N";
    AppendField(&key, album.GetTitle());
    AppendField(&key, album.GetArtist());
    AppendField(&key, album.GetGenre());
    return key;
}

// What a copy of album under its CDDB id must share with it besides its tracks.
std::string CddbCopyKey(const CAlbum& album) {
    std::string key = CddbKey(album.GetCDDBID());
    AppendField(&key, album.GetTitle());
    AppendField(&key, album.GetArtist());
    return key;
}

// The tracks with the details a copy keeps, joined into *out; with mediaOnly, those with media
// only. False when a track with media has a detail that cannot be compared (LKCompareCopy).
bool TrackDetails(const CTrackList& tracks, bool mediaOnly, std::string* out) {
    for (const CTrack& track : tracks) {
        // A track without media adds only its name and '-', and adds nothing with mediaOnly, so a
        // list without such tracks can still match.
        if (!track.GetHasMedia()) {
            if (mediaOnly) continue;
            AppendField(out, track.GetName());
            *out += '-';
            continue;
        }
        // A single media track with unknown details spoils the whole list, so the album gets no
        // track key.
        if (!LKDetailsKnown(track)) return false;
        // A media track named "One" of type 1 and length 240 adds "3:One1,240;".
        AppendField(out, track.GetName());
        *out += std::to_string(track.GetType()) + ',' + std::to_string(track.GetLength()) + ';';
    }
    return true;
}

}  // namespace

CLKAlbumMatcher::CLKAlbumMatcher(CAlbumList existing, Rules rules)
    : existing_(std::move(existing)),
      rules_(rules),
      taken_(existing_.size(), false),
      read_(existing_.size(), false) {
    // An album with an id joins its id group and, with byNames, its names group too, so either
    // kind of lookup finds it.
    for (std::size_t i = 0; i < existing_.size(); ++i) {
        const CAlbum& album = existing_[i];
        if (!album.GetCDDBID().empty()) groups_[CddbKey(album.GetCDDBID())].push_back(i);
        if (rules_.byNames) groups_[NamesKey(album)].push_back(i);
    }
}

// A source with an id is looked up by id only; with neither an id nor byNames the empty key makes
// Prepare_ skip it.
std::string CLKAlbumMatcher::KeyOf_(const CAlbum& album) const {
    if (!album.GetCDDBID().empty()) return CddbKey(album.GetCDDBID());
    if (rules_.byNames) return NamesKey(album);
    return std::string();
}

bool CLKAlbumMatcher::Allowed_(const CAlbum& album, LKCopyKind kind) const {
    // Only kOther comparisons can be refused: with namesNeedTracks they need a CDDB id.
    return kind != LKCopyKind::kOther || !album.GetCDDBID().empty() || !rules_.namesNeedTracks;
}

void CLKAlbumMatcher::ReadSource_(const CAlbumList& sources, std::size_t s, const ReadTracks& readSource) {
    if (!readSource) return;  // its own tracks count
    CAlbum copy = sources[s];
    readSource(copy);
    // judged_ is pointed from the source's own tracks to the tracks just read.
    sourceRead_[s] = std::move(copy.GetTracks());
    judged_[s] = &sourceRead_[s];
}

LKCopyCheck CLKAlbumMatcher::Compare_(const CAlbumList& sources, std::size_t s, std::size_t i) const {
    const CAlbum& album = sources[s];
    const CAlbum& there = existing_[i];
    LKCopyCheck check = LKCompareCopy(SourceTracks(s), there.GetTracks());
    // Under one CDDB id, another title or artist is another disc, whatever its tracks.
    if (!album.GetCDDBID().empty() &&
        (album.GetTitle() != there.GetTitle() || album.GetArtist() != there.GetArtist()))
        check.kind = LKCopyKind::kOther;
    return check;
}

std::string CLKAlbumMatcher::DiscOf_(std::size_t s) const {
    std::string disc = "T";
    if (TrackDetails(SourceTracks(s), false, &disc)) return disc;
    // Without comparable details each source becomes a disc of its own, such as "S4", so it never
    // equals another source's disc.
    return "S" + std::to_string(s);
}

std::vector<CLKAlbumMatcher::Match> CLKAlbumMatcher::MatchAll(const CAlbumList& sources,
                                                              const ReadTracks& readSource,
                                                              const ReadTracks& readThere) {
    // Each pass skips what earlier passes took: exact copies, then ranked pairs, then leftovers,
    // then the list of unheld albums.
    Prepare_(sources, readSource, readThere);
    TakeExactCopies_(sources);
    TakeBestCopies_(sources);
    TakeOthers_(sources);
    NameUnheld_();
    return std::move(matches_);
}

void CLKAlbumMatcher::Prepare_(const CAlbumList& sources, const ReadTracks& readSource,
                               const ReadTracks& readThere) {
    // Per-call state is reset here, while taken_, read_ and byTracks_ keep their values across
    // calls.
    matches_.assign(sources.size(), Match());
    sourceGroups_.assign(sources.size(), nullptr);
    candidacy_.assign(existing_.size(), Candidacy());
    unheld_.clear();
    sourceRead_.assign(sources.size(), CTrackList());  // sized once: judged_ points into it
    judged_.assign(sources.size(), nullptr);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        judged_[s] = &sources[s].GetTracks();
        const std::string key = KeyOf_(sources[s]);
        // Sources with no key, or with no group under their key, stay unmatched and have no tracks
        // read.
        if (key.empty()) continue;
        auto it = groups_.find(key);
        if (it == groups_.end()) continue;
        sourceGroups_[s] = &it->second;
        ReadSource_(sources, s, readSource);
        ReadGroup_(it->second, readThere);
    }
}

void CLKAlbumMatcher::Take_(std::size_t s, std::size_t there, LKCopyCheck copy) {
    taken_[there] = true;
    matches_[s].there = there;
    matches_[s].copy = std::move(copy);
}

void CLKAlbumMatcher::TakeExactCopies_(const CAlbumList& sources) {
    // Albums with a CDDB id first, then those matched by names, so that an album without id never
    // takes the copy of an album with one.
    for (bool withId : {true, false}) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            // In each pass only one kind of source is handled: withId true keeps sources with a
            // CDDB id.
            if (sourceGroups_[s] == nullptr || sources[s].GetCDDBID().empty() == withId) continue;
            const CAlbum& album = sources[s];
            const std::string key = withId ? CddbCopyKey(album) : NamesKey(album);
            std::size_t there = Match::kNone;
            // Media tracks alone are tried first; the full list is tried only if that finds
            // nothing. The index holds full lists, so the first try matches an album whose whole
            // list equals the source's media tracks.
            for (bool mediaOnly : {true, false}) {
                std::string tracks;
                if (there == Match::kNone && TrackDetails(SourceTracks(s), mediaOnly, &tracks))
                    there = NextByTracks_(key, tracks);
            }
            if (there != Match::kNone) Take_(s, there, Compare_(sources, s, there));
        }
    }
}

bool CLKAlbumMatcher::OfSeveralDiscs_(std::size_t there) const {
    // Being wanted by several discs counts only for an existing album that has tracks.
    return candidacy_[there].severalDiscs && !existing_[there].GetTracks().empty();
}

void CLKAlbumMatcher::TakeBestCopies_(const CAlbumList& sources) {
    std::vector<Pair> pairs = Possible_(sources);
    // Pairs rank by kind in enum order, then sources with an id before those without, then most
    // held tracks first; the stable sort keeps the earlier pair first among equals.
    auto rank = [&](const Pair& p) {
        return std::make_tuple(p.copy.kind, sources[p.s].GetCDDBID().empty(),
                               -static_cast<long long>(p.copy.held));
    };
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const Pair& a, const Pair& b) { return rank(a) < rank(b); });
    for (Pair& pair : pairs) {
        // The first ranked pair with a free source and a free album wins.
        if (matches_[pair.s].there != Match::kNone || taken_[pair.there]) continue;
        // An album wanted by several discs is taken only by a kSame comparison.
        if (OfSeveralDiscs_(pair.there) && pair.copy.kind != LKCopyKind::kSame) continue;
        Take_(pair.s, pair.there, std::move(pair.copy));
    }
}

void CLKAlbumMatcher::TakeOthers_(const CAlbumList& sources) {
    for (bool withId : {true, false}) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (sourceGroups_[s] == nullptr || matches_[s].there != Match::kNone ||
                sources[s].GetCDDBID().empty() == withId || !Allowed_(sources[s], LKCopyKind::kOther))
                continue;
            for (std::size_t there : *sourceGroups_[s]) {
                // Only members that no comparable pair reached are handed out here, each to the
                // first eligible source.
                if (taken_[there] || candidacy_[there].candidates != 0) continue;
                Take_(s, there, Compare_(sources, s, there));
                break;
            }
        }
    }
}

void CLKAlbumMatcher::NameUnheld_() {
    for (std::size_t there = 0; there < existing_.size(); ++there) {
        const Candidacy& c = candidacy_[there];
        if (taken_[there] || c.candidates == 0) continue;
        const bool several = OfSeveralDiscs_(there);
        // A candidate album is listed with its several-discs flag, and marked same only when one
        // disc wanted it.
        unheld_.push_back({there, several, !several && c.same});
    }
}

std::vector<CLKAlbumMatcher::Pair> CLKAlbumMatcher::Possible_(const CAlbumList& sources) {
    std::vector<Pair> pairs;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (sourceGroups_[s] == nullptr) continue;
        for (std::size_t there : *sourceGroups_[s]) {
            if (taken_[there]) continue;
            LKCopyCheck check = Compare_(sources, s, there);
            if (check.kind == LKCopyKind::kOther) continue;
            Candidacy& c = candidacy_[there];
            c.same = c.same || check.kind == LKCopyKind::kSame;
            const std::string disc = DiscOf_(s);
            // The first candidate sets the album's disc; a later candidate with a different disc
            // string marks it as wanted by several discs.
            if (c.candidates++ == 0) {
                c.disc = disc;
            } else if (disc != c.disc) {
                c.severalDiscs = true;
            }
            pairs.push_back({s, there, std::move(check)});
        }
    }
    return pairs;
}

void CLKAlbumMatcher::ReadGroup_(const Group& group, const ReadTracks& readThere) {
    for (std::size_t i : group) {
        // Each existing album is read at most once, across groups and across MatchAll calls.
        if (read_[i]) continue;
        readThere(existing_[i]);
        read_[i] = true;
        std::string tracks;
        if (!TrackDetails(existing_[i].GetTracks(), false, &tracks)) continue;  // never held exactly
        // Indexed under each key it has, so that a later group finds it too.
        const CAlbum& album = existing_[i];
        if (!album.GetCDDBID().empty()) byTracks_[CddbCopyKey(album) + tracks].members.push_back(i);
        if (rules_.byNames) byTracks_[NamesKey(album) + tracks].members.push_back(i);
    }
}

std::size_t CLKAlbumMatcher::NextByTracks_(const std::string& key, const std::string& tracks) {
    auto it = byTracks_.find(key + tracks);
    if (it == byTracks_.end()) return Match::kNone;
    Candidates& candidates = it->second;
    // Taken ones are passed over once: the cursor never goes back.
    while (candidates.next < candidates.members.size() && taken_[candidates.members[candidates.next]])
        ++candidates.next;
    // Members come back in index order, each at most once, because the cursor moves past the one
    // returned.
    if (candidates.next == candidates.members.size()) return Match::kNone;
    return candidates.members[candidates.next++];
}
