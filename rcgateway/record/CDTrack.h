// CDTrack: one track of the disc in a CD drive, as the track database lists it. A plain value.
#pragma once

#include <iosfwd>
#include <string>

struct CDTrack {
    unsigned int id = 0;        // the track's id in the track database
    std::string name;           // its title
    int length = 0;             // not filled by the library
    bool mediaPresent = false;  // the server holds its audio (it has been recorded)
};

// "Id <id>Name <name> Length <length> MediaPresent <0|1>".
std::ostream& operator<<(std::ostream& os, const CDTrack& t);
