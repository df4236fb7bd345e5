/*
 * Converts genre fields between the fixed table and their wire forms. Revision 1 carries a 4-byte
 * table index and every other revision carries two Strings. Writing looks a name up in the table,
 * and reading an index fills both names from its row.
 */
#include "GenreTable.h"

#include "MessageHeader.h"
#include "MessageWriter.h"
#include "String.h"

namespace orvo {

namespace {

// Each row's index equals its position, which is what lets genreRow index the array directly. Rows
// 0 and 7 share a name, so genreIndex stops at row 0 and never returns 7.
const GenreRow kGenres[kGenreCount] = {
    {0, "Unclassifiable", "General Unclassifiable"},
    {1, "Blues", "General Blues"},
    {2, "Classical", "General Classical"},
    {3, "Country", "General Country"},
    {4, "Data", "General Data"},
    {5, "Folk", "General Folk"},
    {6, "Jazz", "General Jazz"},
    {7, "Unclassifiable", "General Unclassifiable"},
    {8, "New Age", "General New Age"},
    {9, "World", "General Reggae"},
    {10, "Rock", "General Rock"},
    {11, "Soundtrack", "General Soundtrack"},
};

}  // namespace

const GenreRow& genreRow(uint32_t index) {
    // An index past the table, such as 12, is clamped to row 0 rather than read out of bounds.
    return kGenres[index < kGenreCount ? index : 0];
}

// This is a linear, case-sensitive search; an unknown or empty genre gets 0.
uint32_t genreIndex(const std::string& genre) {
    for (const GenreRow& row : kGenres) {
        if (genre == row.name) return row.index;
    }
    return 0;
}

// Any revision but 1, including 0, takes the string form. Its byte count is the writer's growth
// since start.
uint32_t writeGenreField(MessageWriter& out, uint8_t rev, const std::string& genre,
                         const std::string& subGenre) {
    if (rev == 1) return out.putU32(genreIndex(genre));
    const size_t start = out.size();
    String(subGenre).serialise(out);
    String(genre).serialise(out);
    return out.writtenSince(start);
}

// The reads run in the writer's order: sub-genre first, then genre.
void readGenreField(Socket& socket, uint8_t rev, std::string& genre, std::string& subGenre) {
    if (rev == 1) {
        // An unknown index still yields names, because genreRow falls back to row 0.
        const GenreRow& row = genreRow(readU32(socket));
        genre = row.name;
        subGenre = row.longName;
        return;
    }
    subGenre = String(socket).str();
    genre = String(socket).str();
}

}  // namespace orvo
