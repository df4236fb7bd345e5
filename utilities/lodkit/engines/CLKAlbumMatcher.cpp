#include "engines/CLKAlbumMatcher.h"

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

// The names of tracks, joined; with mediaOnly, of those with media only.
std::string TrackNames(const CTrackList& tracks, bool mediaOnly) {
    std::string names;
    for (const CTrack& track : tracks) {
        if (!mediaOnly || track.GetHasMedia()) AppendField(&names, track.GetName());
    }
    return names;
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

std::vector<CLKAlbumMatcher::Match> CLKAlbumMatcher::MatchAll(CAlbumList& sources,
                                                              const ReadTracks& readSource,
                                                              const ReadTracks& readThere) {
    std::vector<Match> matches(sources.size());
    std::vector<std::string> keys(sources.size());
    std::vector<const Group*> groups(sources.size(), nullptr);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        keys[s] = KeyOf_(sources[s]);
        if (keys[s].empty()) continue;
        auto it = groups_.find(keys[s]);
        if (it == groups_.end()) continue;
        groups[s] = &it->second;
        readSource(sources[s]);
        ReadGroup_(it->second, readThere);
    }
    // Albums with a CDDB id first, then those matched by names, so that an album without id never
    // takes the copy of an album with one.
    const bool rounds[] = {true, false};
    // First the albums whose tracks are exactly the source album's (those with media, or all), so
    // that an album held whole is never taken for another album's incomplete copy.
    for (bool withId : rounds) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (groups[s] == nullptr || sources[s].GetCDDBID().empty() == withId) continue;
            const CTrackList& tracks = sources[s].GetTracks();
            std::size_t there = TakeByTracks_(keys[s], TrackNames(tracks, true));
            if (there == Match::kNone) there = TakeByTracks_(keys[s], TrackNames(tracks, false));
            if (there == Match::kNone) continue;
            matches[s].there = there;
            matches[s].copy = LKCompareCopy(tracks, existing_[there].GetTracks());
        }
    }
    // Then the best of the others, in source order.
    for (bool withId : rounds) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (groups[s] == nullptr || matches[s].there != Match::kNone ||
                sources[s].GetCDDBID().empty() == withId)
                continue;
            LKCopyCheck check;
            const std::size_t there = Best_(sources[s], *groups[s], &check);
            if (there == Match::kNone || !Allowed_(sources[s], check.kind)) continue;
            taken_[there] = true;
            matches[s].there = there;
            matches[s].copy = std::move(check);
        }
    }
    return matches;
}

void CLKAlbumMatcher::ReadGroup_(const Group& group, const ReadTracks& readThere) {
    for (std::size_t i : group) {
        if (read_[i]) continue;
        readThere(existing_[i]);
        read_[i] = true;
        // Indexed under each key it has, so that a later group finds it too.
        const std::string names = TrackNames(existing_[i].GetTracks(), false);
        const CAlbum& album = existing_[i];
        if (!album.GetCDDBID().empty()) byTracks_[CddbKey(album.GetCDDBID()) + names].members.push_back(i);
        if (rules_.byNames) byTracks_[NamesKey(album) + names].members.push_back(i);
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

std::size_t CLKAlbumMatcher::Best_(const CAlbum& album, const Group& group, LKCopyCheck* check) const {
    std::size_t best = Match::kNone;
    for (std::size_t i : group) {
        if (taken_[i]) continue;
        LKCopyCheck c = LKCompareCopy(album.GetTracks(), existing_[i].GetTracks());
        if (best != Match::kNone && c.kind >= check->kind) continue;
        best = i;
        *check = std::move(c);
        if (check->kind == LKCopyKind::kSame) break;
    }
    return best;
}
