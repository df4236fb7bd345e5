/*
 * Run puts the source first in servers_ and reads every server into the list of lists_ at the same
 * index, each through its own importer. It then keys the source's albums by CDDB id and holds each
 * destination's keyed albums against them. The maps hold pointers into lists_, so lists_ must not
 * change once they are built.
 */
#include "commands/CLKVerifier.h"

#include <algorithm>

#include "engines/CLKImporter.h"
#include "engines/CLKImporterException.h"
#include "messages/CMessageBases.h"
#include "messages/LKServerText.h"

namespace {

// Message codes.
enum : int {
    kStarting = 1,
    kNoDestination = 2,
    kSame = 3,
    kNotSame = 4,
    kAlbumDiffers = 5,
    kAlbumMissing = 6,
};

}  // namespace

CLKVerifier::CLKVerifier(COutputSink& sink) : CReporter(sink), res_(CMessageBases::verifier) {}

void CLKVerifier::Run() {
    // With no destination, nothing is read and servers_ is left as set.
    if (servers_.empty()) {
        Report(kInfo, kNoDestination);
        return;
    }
    servers_.insert(servers_.begin(), source_);
    Report(kInfo, kStarting);
    // One empty list per server, so lists_[i] is always the albums of servers_[i].
    lists_.assign(servers_.size(), CAlbumList());
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        // Without the source's albums there is nothing to hold the destinations against.
        if (!ReadServer_(servers_[i], lists_[i]) && i == 0) return;
    }
    // These pointers stay valid only while lists_ is not resized or refilled.
    const AlbumMap reference = ByCddbId_(lists_[0]);
    for (std::size_t i = 1; i < servers_.size(); ++i) CompareDestination_(reference, i);
}

bool CLKVerifier::ReadServer_(const std::string& address, CAlbumList& albums) {
    bool read = false;
    {
        // The block ends the importer, and with it the connection, before the albums are filtered.
        CLKImporter importer(sink_, std::string());  // its destructor closes the connection
        try {
            importer.ConnectServer(address);
            importer.GetAlbums(albums);
            importer.GetAlbumInfo(albums);
            read = true;
        } catch (const CLKImporterException& e) {
            if (e.IsUserAbort()) throw;
            sink_.Error(e.GetMessage());  // the server could not be reached or listed
        } catch (const CPellaxException& e) {
            if (e.IsUserAbort()) throw;  // in a wait
            sink_.Error(e.GetMessage());
        } catch (...) {
        }
    }
    // The filtering also runs after a failed read, so a partial list loses its albums without an
    // id too.
    albums.erase(std::remove_if(albums.begin(), albums.end(),
                                [](const CAlbum& album) { return album.GetCDDBID().empty(); }),
                 albums.end());
    return read;
}

CLKVerifier::AlbumMap CLKVerifier::ByCddbId_(const CAlbumList& albums) {
    AlbumMap map;
    // For two albums with id "X", the second overwrites the first.
    for (const CAlbum& album : albums) map[album.GetCDDBID()] = &album;  // the later one wins
    return map;
}

void CLKVerifier::CompareDestination_(const AlbumMap& reference, std::size_t i) {
    const std::string& source = servers_[0];
    const std::string& destination = servers_[i];
    const AlbumMap theirs = ByCddbId_(lists_[i]);
    bool same = true;
    for (const auto& [id, album] : reference) {
        auto found = theirs.find(id);
        if (found == theirs.end()) {
            Report(kWarning, kAlbumMissing, LKServerText(album->GetTitle()), destination);
            same = false;
        } else if (!(*found->second == *album)) {
            Report(kWarning, kAlbumDiffers, LKServerText(found->second->GetTitle()), source, destination);
            same = false;
        }
    }
    // same stays true only when no album was missing or different.
    if (same) {
        Report(kInfo, kSame, source, destination);
    } else {
        Report(kError, kNotSame, source, destination);
    }
}
