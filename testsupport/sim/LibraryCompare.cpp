/*
 * Checks two libraries for the same content and returns one readable line per difference. Both
 * album lists are ordered by title, artist, genre and CDDB id and then paired by position, so
 * album ids and list order don't matter unless asked for. A Differ adds a line naming the field
 * for each field that differs. An album's tracks are only compared when its own fields match, and
 * only when both sides have the same number of tracks after filtering.
 */
#include "LibraryCompare.h"

#include <algorithm>
#include <tuple>

namespace orvosim {
namespace {

// stable_sort keeps albums with equal keys in their list order, so two identical-looking albums
// pair up in the order each side holds them.
std::vector<const SimAlbum*> ordered(const SimLibrary& lib) {
    std::vector<const SimAlbum*> out;
    for (const SimAlbum& a : lib.albums) out.push_back(&a);
    std::stable_sort(out.begin(), out.end(), [](const SimAlbum* x, const SimAlbum* y) {
        return std::tie(x->title, x->artist, x->genre, x->cddbId) <
               std::tie(y->title, y->artist, y->genre, y->cddbId);
    });
    return out;
}

// With skipTracksWithoutMedia, tracks without media drop out before counting and numbering, so
// track numbers in messages count only the kept tracks.
std::vector<const SimTrack*> tracksOf(const SimAlbum& a, const CompareOptions& o) {
    std::vector<const SimTrack*> out;
    for (const SimTrack& t : a.tracks) {
        if (t.hasMedia || !o.skipTracksWithoutMedia) out.push_back(&t);
    }
    return out;
}

// Collects difference lines under one prefix.
struct Differ {
    std::vector<std::string>* out;
    std::string where;
    template <typename T>
    void field(const char* name, const T& expected, const T& actual) {
        if (expected == actual) return;
        out->push_back(where + ": " + name + " differs");
    }
};

void compareTracks(const SimAlbum& e, const SimAlbum& a, const CompareOptions& o,
                   std::vector<std::string>* out) {
    std::vector<const SimTrack*> te = tracksOf(e, o), ta = tracksOf(a, o);
    // A count mismatch gives one line and skips the per-track checks, as pairing by position would
    // then be off for every later track.
    if (te.size() != ta.size()) {
        out->push_back("album '" + e.title + "': " + std::to_string(te.size()) + " tracks expected, " +
                       std::to_string(ta.size()) + " found");
        return;
    }
    for (size_t i = 0; i < te.size(); ++i) {
        Differ d{out, "album '" + e.title + "' track " + std::to_string(i + 1) + " '" + te[i]->name + "'"};
        d.field("name", te[i]->name, ta[i]->name);
        d.field("format", te[i]->format, ta[i]->format);
        d.field("length", te[i]->lengthSeconds, ta[i]->lengthSeconds);
        d.field("media flag", te[i]->hasMedia, ta[i]->hasMedia);
        d.field("media bytes", te[i]->media, ta[i]->media);
        if (o.ids) d.field("id", te[i]->id, ta[i]->id);
    }
}

}  // namespace

std::vector<std::string> compareLibraries(const SimLibrary& expected, const SimLibrary& actual,
                                          const CompareOptions& o) {
    std::vector<std::string> out;
    std::vector<const SimAlbum*> e = ordered(expected), a = ordered(actual);
    // A count mismatch is reported but the first min(e, a) pairs are still compared: expected 3
    // and actual 2 gives this line plus checks of pairs 1 and 2.
    if (e.size() != a.size()) {
        out.push_back(std::to_string(e.size()) + " albums expected, " + std::to_string(a.size()) + " found");
    }
    for (size_t i = 0; i < std::min(e.size(), a.size()); ++i) {
        Differ d{&out, "album '" + e[i]->title + "'"};
        size_t before = out.size();
        d.field("title", e[i]->title, a[i]->title);
        d.field("artist", e[i]->artist, a[i]->artist);
        d.field("genre", e[i]->genre, a[i]->genre);
        d.field("CDDB id", e[i]->cddbId, a[i]->cddbId);
        if (o.subGenre) d.field("sub-genre", e[i]->subGenre, a[i]->subGenre);
        if (o.ids) d.field("id", e[i]->id, a[i]->id);
        // Tracks of a mismatched album pair are skipped, so one misplaced album doesn't bury the
        // output under track lines.
        if (out.size() == before) compareTracks(*e[i], *a[i], o, &out);
    }
    return out;
}

}  // namespace orvosim
