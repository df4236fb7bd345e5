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

std::string CddbKey(const std::string& cddbId) {
    std::string key = "C";
    AppendField(&key, cddbId);
    return key;
}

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
        if (!track.GetHasMedia()) {
            if (mediaOnly) continue;
            AppendField(out, track.GetName());
            *out += '-';
            continue;
        }
        if (!LKDetailsKnown(track)) return false;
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
    for (std::size_t i = 0; i < existing_.size(); ++i) {
        const CAlbum& album = existing_[i];
        if (!album.GetCDDBID().empty()) groups_[CddbKey(album.GetCDDBID())].push_back(i);
        if (rules_.byNames) groups_[NamesKey(album)].push_back(i);
    }
}

std::string CLKAlbumMatcher::KeyOf_(const CAlbum& album) const {
    if (!album.GetCDDBID().empty()) return CddbKey(album.GetCDDBID());
    if (rules_.byNames) return NamesKey(album);
    return std::string();
}

bool CLKAlbumMatcher::Allowed_(const CAlbum& album, LKCopyKind kind) const {
    return kind != LKCopyKind::kOther || !album.GetCDDBID().empty() || !rules_.namesNeedTracks;
}

void CLKAlbumMatcher::ReadSource_(const CAlbumList& sources, std::size_t s, const ReadTracks& readSource) {
    if (!readSource) return;  // its own tracks count
    CAlbum copy = sources[s];
    readSource(copy);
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

std::vector<CLKAlbumMatcher::Match> CLKAlbumMatcher::MatchAll(const CAlbumList& sources,
                                                              const ReadTracks& readSource,
                                                              const ReadTracks& readThere) {
    std::vector<Match> matches(sources.size());
    std::vector<const Group*> groups(sources.size(), nullptr);
    sourceRead_.assign(sources.size(), CTrackList());  // sized once: judged_ points into it
    judged_.assign(sources.size(), nullptr);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        judged_[s] = &sources[s].GetTracks();
        const std::string key = KeyOf_(sources[s]);
        if (key.empty()) continue;
        auto it = groups_.find(key);
        if (it == groups_.end()) continue;
        groups[s] = &it->second;
        ReadSource_(sources, s, readSource);
        ReadGroup_(it->second, readThere);
    }
    auto take = [&](std::size_t s, std::size_t there, LKCopyCheck copy) {
        taken_[there] = true;
        matches[s].there = there;
        matches[s].copy = std::move(copy);
    };
    // Albums with a CDDB id first, then those matched by names, so that an album without id never
    // takes the copy of an album with one.
    const bool rounds[] = {true, false};
    // First the albums that hold exactly a source album's tracks (those with media, or all), so
    // that an album held whole is never taken for another album's incomplete copy.
    for (bool withId : rounds) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (groups[s] == nullptr || sources[s].GetCDDBID().empty() == withId) continue;
            const CAlbum& album = sources[s];
            const std::string key = withId ? CddbCopyKey(album) : NamesKey(album);
            std::size_t there = Match::kNone;
            for (bool mediaOnly : {true, false}) {
                std::string tracks;
                if (there == Match::kNone && TrackDetails(SourceTracks(s), mediaOnly, &tracks))
                    there = TakeByTracks_(key, tracks);
            }
            if (there != Match::kNone) take(s, there, Compare_(sources, s, there));
        }
    }
    // Then each possible copy to the source album it is the best copy of, the better kinds
    // first; one that could be the copy of several source albums only as exactly theirs.
    std::vector<std::size_t> copies(existing_.size(), 0);
    std::vector<Pair> pairs = Possible_(sources, groups, &copies);
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        return std::make_tuple(a.copy.kind, sources[a.s].GetCDDBID().empty()) <
               std::make_tuple(b.copy.kind, sources[b.s].GetCDDBID().empty());
    });
    for (Pair& pair : pairs) {
        if (matches[pair.s].there != Match::kNone || taken_[pair.there]) continue;
        if (copies[pair.there] > 1 && pair.copy.kind != LKCopyKind::kSame) continue;
        take(pair.s, pair.there, std::move(pair.copy));
    }
    // Last, where the rule allows, an album that is no source album's copy holds one of its key.
    for (bool withId : rounds) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (groups[s] == nullptr || matches[s].there != Match::kNone ||
                sources[s].GetCDDBID().empty() == withId || !Allowed_(sources[s], LKCopyKind::kOther))
                continue;
            for (std::size_t there : *groups[s]) {
                if (taken_[there] || copies[there] != 0) continue;
                take(s, there, Compare_(sources, s, there));
                break;
            }
        }
    }
    return matches;
}

std::vector<CLKAlbumMatcher::Pair> CLKAlbumMatcher::Possible_(const CAlbumList& sources,
                                                              const std::vector<const Group*>& groups,
                                                              std::vector<std::size_t>* copies) const {
    std::vector<Pair> pairs;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (groups[s] == nullptr) continue;
        for (std::size_t there : *groups[s]) {
            if (taken_[there]) continue;
            LKCopyCheck check = Compare_(sources, s, there);
            if (check.kind == LKCopyKind::kOther) continue;
            ++(*copies)[there];
            pairs.push_back({s, there, std::move(check)});
        }
    }
    return pairs;
}

void CLKAlbumMatcher::ReadGroup_(const Group& group, const ReadTracks& readThere) {
    for (std::size_t i : group) {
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

std::size_t CLKAlbumMatcher::TakeByTracks_(const std::string& key, const std::string& tracks) {
    auto it = byTracks_.find(key + tracks);
    if (it == byTracks_.end()) return Match::kNone;
    Candidates& candidates = it->second;
    // Taken ones are passed over once: the cursor never goes back.
    while (candidates.next < candidates.members.size() && taken_[candidates.members[candidates.next]])
        ++candidates.next;
    if (candidates.next == candidates.members.size()) return Match::kNone;
    const std::size_t there = candidates.members[candidates.next++];
    taken_[there] = true;
    return there;
}
