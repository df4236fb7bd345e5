// Arbitrary catalogue files: loading and reading must either give albums or fail with a
// CBackupXMLException, and a catalogue that reads must write and read again to the same albums; the
// bytes written must be those the XML library saves for the document they hold. Read in pieces of
// 1, 7 and 4096 bytes, a file gives what it gives read whole: the same albums, or the same failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFiles.h"
#include "LibrarySave.h"
#include "backupset/CBackupXML.h"
#include "backupset/CBackupXMLException.h"
#include "program/LKMessageBases.h"

namespace {

using fuzzfiles::Contents;
using fuzzfiles::PathFor;

// Reads the catalogue at path in pieces of piece bytes (0: the load's own) into albums; false, with
// *failure its text up to the XML library's own, when it does not read.
bool Read(const std::string& path, CAlbumList& albums, size_t piece = 0, std::string* failure = nullptr) {
    try {
        CBackupXML xml;
        xml.Initialise();
        if (piece != 0) xml.SetParsePieceBytes(piece);
        xml.LoadDocument(path);
        xml.ReadAlbums(albums);
        return true;
    } catch (const CBackupXMLException& e) {
        // The XML library's own words for broken XML may name a byte a piece boundary cut, or be
        // missing where it gave none: only what the program says is compared, without the full stop
        // a reason line ends in.
        if (failure != nullptr) {
            *failure = e.GetMessage().substr(0, e.GetMessage().find(" (line "));
            if (!failure->empty() && failure->back() == '.') failure->pop_back();
        }
        return false;
    }
}

// Whether two lists hold the same albums with the same tracks.
bool Same(const CAlbumList& a, const CAlbumList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]) || a[i].GetTracks().size() != b[i].GetTracks().size()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InitMessageBases(), true);
    (void)ready;
    static const std::string input = PathFor("-in.xml");
    static const std::string again = PathFor("-again.xml");
    FILE* out = std::fopen(input.c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    CAlbumList albums;
    std::string failure;
    const bool read = Read(input, albums, 0, &failure);
    for (const size_t piece : {1, 7, 4096}) {
        CAlbumList inPieces;
        std::string failed;
        if (Read(input, inPieces, piece, &failed) != read || failed != failure || !Same(inPieces, albums))
            std::abort();
    }
    if (read) {
        CBackupXML writer;
        writer.CreateDocument(albums);
        writer.SaveDocument(again);
        if (SavedByTheXmlLibrary(again) != Contents(again)) std::abort();
        CAlbumList back;
        if (!Read(again, back) || !Same(back, albums)) std::abort();
    }
    std::remove(input.c_str());
    std::remove(again.c_str());
    return 0;
}
