/*
 * Implements CAlbum's comparison and display name. It also asserts at compile time that albums and
 * tracks move without throwing, so vectors of them relocate by moving.
 */
#include "media/CAlbum.h"

#include <type_traits>

#include "media/LKDisplayName.h"

namespace {

// A vector moves its records when it grows only when their moves cannot throw.
static_assert(std::is_nothrow_move_constructible_v<CAlbum> && std::is_nothrow_move_assignable_v<CAlbum>);
static_assert(std::is_nothrow_move_constructible_v<CTrack> && std::is_nothrow_move_assignable_v<CTrack>);

}  // namespace

bool CAlbum::operator==(const CAlbum& other) const {
    if (Genre != other.Genre || CDDBID != other.CDDBID || Artist != other.Artist || Title != other.Title) {
        return false;
    }
    // Compares sizes first, so the loop below never reads past the shorter list.
    if (Tracks.size() != other.Tracks.size()) return false;
    for (size_t i = 0; i < Tracks.size(); ++i) {
        if (!(Tracks[i] == other.Tracks[i])) return false;
    }
    return true;
}

std::string CAlbum::GetDisplayName() const {
    return LKDisplayName(Title);
}
