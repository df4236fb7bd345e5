#include "CPlaylist.h"

#include "LKDisplayName.h"

std::string CPlaylist::GetDisplayName() const {
    return LKDisplayName(Name);
}
