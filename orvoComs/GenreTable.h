// The genre table of revision-1 servers and the genre field of album and genre requests, whose form
// depends on the message's revision: two Strings (sub-genre, genre) from revision 2 on, a table index
// before. Constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orvo {

class MessageWriter;
class Socket;

struct GenreRow {
    uint32_t index;
    const char* name;
    const char* longName;
};

constexpr uint32_t kGenreCount = 12;

// The row with this index; an index above the table gives row 0.
const GenreRow& genreRow(uint32_t index);
// Index of the first row whose name equals `genre` exactly; 0 when none does.
uint32_t genreIndex(const std::string& genre);

// Writes the genre field in the form of revision `rev`; returns the bytes written.
uint32_t writeGenreField(MessageWriter& out, uint8_t rev, const std::string& genre,
                         const std::string& subGenre);
// Reads the genre field in the form of revision `rev`.
void readGenreField(Socket& socket, uint8_t rev, std::string& genre, std::string& subGenre);

}  // namespace orvo
