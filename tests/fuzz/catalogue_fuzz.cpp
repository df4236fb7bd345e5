// Arbitrary catalogue files: loading and reading must either give albums or fail with a
// CBackupXMLException, and a catalogue that reads must write and read again to the same albums; the
// bytes written must be those the XML library saves for the document they hold.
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

bool Read(const std::string& path, CAlbumList& albums) {
    try {
        CBackupXML xml;
        xml.Initialise();
        xml.LoadDocument(path);
        xml.ReadAlbums(albums);
        return true;
    } catch (const CBackupXMLException&) {
        return false;
    }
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
    if (Read(input, albums)) {
        CBackupXML writer;
        writer.CreateDocument(albums);
        writer.SaveDocument(again);
        if (SavedByTheXmlLibrary(again) != Contents(again)) std::abort();
        CAlbumList back;
        if (!Read(again, back) || back.size() != albums.size()) std::abort();
        for (size_t i = 0; i < albums.size(); ++i) {
            if (!(back[i] == albums[i]) || back[i].GetTracks().size() != albums[i].GetTracks().size())
                std::abort();
        }
    }
    std::remove(input.c_str());
    std::remove(again.c_str());
    return 0;
}
