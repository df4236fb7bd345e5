#include "media/CPlaylist.h"

#include <type_traits>

#include "media/LKDisplayName.h"

std::string CPlaylist::GetDisplayName() const {
    return LKDisplayName(Name);
}

// A vector moves its records when it grows only when their moves cannot throw.
static_assert(std::is_nothrow_move_constructible_v<CPlaylist> &&
              std::is_nothrow_move_assignable_v<CPlaylist>);
