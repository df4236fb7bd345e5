// CLKVerifier: the Verify command. It reads the albums, with their tracks, of the source and of
// every destination, keys them by CDDB id (albums without one are left out; of a repeated id the
// later album counts) and tells for each destination whether it holds every source album alike:
// a warning per album missing or different, in id order, then whether the pair is the same. A
// server that cannot be read is an error; when it is the source, nothing is compared.
// Borrows the sink; one importer per server, for its reading only. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "media/CAlbumList.h"
#include "messages/CLKResString.h"
#include "output/CReporter.h"

class CLKVerifier : public CReporter {
  public:
    // sink must outlive this object.
    explicit CLKVerifier(COutputSink& sink);

    void SetSource(const std::string& source) { source_ = source; }
    void SetDestinations(const std::vector<std::string>& destinations) { servers_ = destinations; }

    // The verification. Throws CLKImporterException 1 (the user's abort) and nothing else.
    void Run();

    // Formats message code with the inserts and sends it as type.
    template <typename... Inserts>
    void Report(int type, int code, const Inserts&... inserts) {
        SendFormatted(res_, type, code, CResArgs{CResArg(inserts)...});
    }

  private:
    // Albums by CDDB id, in plain character order; they live in a list of lists_.
    using AlbumMap = std::map<std::string, const CAlbum*>;

    // Reads the albums and tracks of the server at address into albums, without those that have
    // no CDDB id; false when the reading failed (albums then holds what was read before).
    bool ReadServer_(const std::string& address, CAlbumList& albums);
    static AlbumMap ByCddbId_(const CAlbumList& albums);
    // Compares the source's albums with those of destination i and says what it found.
    void CompareDestination_(const AlbumMap& reference, std::size_t i);

    CLKResString res_;                  // messages 150-155
    std::string source_;                // the source server's address
    std::vector<std::string> servers_;  // the destinations; Run puts the source first
    std::vector<CAlbumList> lists_;     // each server's albums, in servers_' order
};
