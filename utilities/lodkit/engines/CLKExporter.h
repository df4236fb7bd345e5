// CLKExporter: the engine that writes albums to one destination server. It connects, finds which
// albums of a list the destination lacks (by CDDB id, or by title, artist and genre when asked),
// and for each such album creates it, uploads every track file (a placeholder for a track without
// media) and then removes the placeholders again over a fresh connection, in up to 18 paced
// attempts. A failed export removes the album it created. Messages say whether an abort check
// follows them (CLKExporterException 1). Owns its connection; borrows the sink. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CExporterBase.h"
#include "CGatewayConnection.h"
#include "CLKExporterException.h"
#include "CLKResString.h"

class CLKExporter : public CExporterBase {
  public:
    // The attempts at removing the placeholders of an album before its export fails.
    static constexpr int kRemovalAttempts = 18;

    // sink must outlive this object.
    explicit CLKExporter(COutputSink& sink);
    // The connection's destructor disconnects.
    ~CLKExporter() override = default;
    CLKExporter(const CLKExporter&) = delete;
    CLKExporter& operator=(const CLKExporter&) = delete;

    // Stores address as the destination, connects (without the transfer connection), wakes the
    // server (a failure to is a warning) and initialises the session. The serial number is hidden
    // from the log. Throws CLKExporterException 1 (abort) or 2.
    void ConnectServer(const std::string& address);
    // Says so, then opens the transfer connection. Throws CLKExporterException 1 or
    // CGatewayConnectionException 2.
    void ConnectTransfer();

    void SetNoDuplicates(bool noDuplicates) override { noDuplicates_ = noDuplicates; }
    const std::string& GetDestination() const { return destination_; }
    CGatewayConnection& GetGateway() { return gateway_; }
    // Whether the destination stopped answering in time: it is not asked again in this run (an
    // export that failed so leaves its album there).
    bool IsLost() const override { return gateway_.IsLost(); }

    void SetSourceTrackCount(TrackCount count) override { sourceTracks_ = std::move(count); }

    // Keeps in albums, in their order, those the destination lacks, warns about the others and
    // records the kept ones by ID for ExportAlbum. A destination album matches one source album at
    // most. A match that holds fewer tracks with media than the source album is the rest of an
    // interrupted copy: a warning names it, it is deleted and the album is kept (an error names one
    // that cannot be deleted, which is then left out). When the destination's list cannot be read,
    // albums and the record stay as they were and CLKExporterException 3 says so (an abort: 1).
    void FilterAlbums(CAlbumList& albums) override;
    // Exports album when FilterAlbums recorded its ID (otherwise nothing happens): creates it (it
    // takes the destination's album and artist ids), uploads its tracks and removes the
    // placeholders. One that exists already is a warning. Throws CLKExporterException 1 (abort),
    // 2 (a reconnection failed) or 3, after removing the album when it was created.
    void ExportAlbum(CAlbum& album) override;
    // After a failed export: reconnects and deletes album (by its destination ID). A failure is an
    // error naming the album left on the destination; the user's abort is ignored. The exporter
    // stays connected for the next album.
    void RemoveAlbum(CAlbum& album);

    // Formats message code with the inserts and sends it as type; with checkAbort, then throws
    // CLKExporterException 1 when the user has aborted.
    template <typename... Inserts>
    void Report(int type, bool checkAbort, int code, const Inserts&... inserts) {
        ReportV_(type, checkAbort, code, CResArgs{CResArg(inserts)...});
    }

  private:
    void ReportV_(int type, bool checkAbort, int code, const CResArgs& args);
    // Connects to the destination and initialises; with wake, brings it out of standby between.
    // With checkAbort, the messages that the table marks are followed by the abort check.
    void Open_(bool wake, bool checkAbort);
    // The failure of a filter that could not read the destination's list, with inner's text.
    CLKExporterException FilterFailure_(const std::string& inner);
    // Takes the album of existing that matches album out of it and returns it; none when none does.
    std::optional<CAlbum> TakeMatch_(const CAlbum& album, CAlbumList& existing) const;
    // Whether there, album's match on the destination, holds fewer tracks with media than album
    // has on its source; a warning says so.
    bool IsIncomplete_(const CAlbum& album, const CAlbum& there);
    // Deletes there, the incomplete copy of album; false after an error that names it.
    bool RemoveIncomplete_(const CAlbum& album, const CAlbum& there);
    // The error that album stays on the destination, with inner's text.
    void ReportNotRemoved_(const CAlbum& album, const std::string& inner);
    // The export after the check that album is wanted; *created tells whether it was created.
    void Export_(CAlbum& album, bool* created);
    // Creates album on the destination; false (after a warning) when it exists there already.
    // *created is true once the album exists on the destination, failure or not.
    bool CreateAlbum_(CAlbum& album, bool* created);
    // Uploads every track; whether one of them went as a placeholder.
    bool SendTracks_(CAlbum& album);
    // Deletes the placeholders of album's tracks without media over fresh connections.
    void RemovePlaceholders_(CAlbum& album);
    // Sleeps ms, or less once the user has aborted.
    void PauseUnlessAborted_(unsigned ms);
    // Deletes the tracks of left in order, each taken out once deleted; false at the first failure.
    bool DeleteTracks_(std::vector<const CTrack*>& left);

    CLKResString res_;                          // messages 80-103
    CGatewayConnection gateway_;                // the session with the destination
    std::string destination_;                   // its address
    bool noDuplicates_ = false;                 // match albums without CDDB id by title, artist, genre
    std::map<std::uint32_t, CAlbum> toExport_;  // what FilterAlbums found missing, by source ID
    TrackCount sourceTracks_;                   // the source's count; empty: the album's own tracks
};
