/*
 * Gives TrackData its one-line text form. The fields come out in a different order from the
 * struct's: the album (M) comes before the container (P), and TLen follows the track numbers.
 */
#include "TrackData.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const TrackData& t) {
    return os << "  TID " << t.TID << " TType " << t.TType << " TName " << t.TName << " TArtist " << t.TArtist
              << " TPNum " << t.TPNum << " TOrigNum " << t.TOrigNum << " TLen " << t.TLen.totalSeconds()
              << " MID " << t.MID << " MName " << t.MName << " MArtist " << t.MArtist << " MGenre "
              << t.MGenre << " PType " << t.PType << " PID " << t.PID << " PTotal " << t.PTotal << " PLen "
              << t.PLen.totalSeconds() << " PName " << t.PName << " PArtist " << t.PArtist
              << " isArtistGenrePlaylist " << (t.isArtistGenrePlaylist ? 1 : 0);
}
