// CLKExporter: the engine that writes albums to one destination server. It connects, finds which
// albums of a list the destination lacks (by CDDB id, or by title, artist and genre when asked;
// what a destination album is, its tracks and their details say), and for each such album creates
// it, uploads every track file (a placeholder for a track without media; each readied just before
// its upload by a track opener, when one is set) and then removes the placeholders again over a
// fresh connection, in up to 18 paced attempts. An incomplete copy an earlier run left is
// replaced, deleted only once the album is fetched whole. A failed export removes the album it
// created, except after the user's abort (wherever it was noticed: a wait, the opener, between
// tracks) and on a destination that stopped answering: that one is asked nothing more, and the
// album is named as left there, with a word when the next run cannot know it again. Messages say whether an
// abort check follows them (CLKExporterException 1). Owns its connection; borrows the sink. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "File.h"
#include "connection/CGatewayConnection.h"
#include "engines/CExporterBase.h"
#include "engines/CLKExporterException.h"
#include "engines/LKAlbumCopy.h"
#include "messages/CLKResString.h"

class CLKExporter : public CExporterBase {
  public:
    // The attempts at removing the placeholders of an album before they are left, named.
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

    void SetSourceTracks(SourceTracks tracks) override { sourceTracks_ = std::move(tracks); }
    // Whether an album without CDDB id that matches by names matches only when the tracks may be
    // its copy (LKCompareCopy says other than kOther); false at first.
    void SetMatchNamesByTracks(bool byTracks) { namesByTracks_ = byTracks; }

    // Readies track index (from 1) of count of the album being exported just before it is
    // uploaded, and returns the open file its audio is sent from, or a closed File when its media's
    // file (or, without media, a placeholder) is sent by its name. What it throws passes on
    // unchanged once the album is removed again, or, after the user's abort, as the abort.
    using TrackOpener = std::function<platform::File(CTrack& track, int index, int count)>;
    // opener is used for every track from now on; an empty one leaves the media as it is.
    void SetTrackOpener(TrackOpener opener) { opener_ = std::move(opener); }

    // Keeps in albums, in their order, those the destination lacks, warns about the others and
    // records the kept ones by ID for ExportAlbum. A destination album stands for one source album
    // at most (CLKAlbumMatcher, on the tracks' details: the destination's as CBrowser::
    // GetAlbumTracks reads them; the source's through the function SetSourceTracks gave, which is
    // the command's and keeps a cache of its own (Clone's reads each source album once for every
    // destination's filter), or, without one, the album's own, a catalogue's). The source tracks
    // read go into the matcher's copies, never into albums. One whose tracks are the source
    // album's cut short is the rest of an interrupted copy: a warning names it, and the album is
    // kept, to replace it once fetched. One whose details cannot all be compared is held with a
    // warning (the run is then unfinished); one that may be a copy but stands for no album (of
    // several discs, or of albums held there already) is named in a warning and left as it is (the
    // run unfinished too). Placeholders an earlier transfer left on an album held whole are named
    // and removed (a warning names one that stays). Nothing else is deleted. When the destination's
    // list cannot be read, albums and the record stay as they were and CLKExporterException 3 says
    // so (an abort: 1).
    void FilterAlbums(CAlbumList& albums) override;
    // FilterAlbums without changing albums: the IDs of those the destination lacks, recorded for
    // ExportAlbum; the same warnings, removals and failures.
    std::set<std::uint32_t> FindMissing(const CAlbumList& albums);
    // Exports album when FilterAlbums recorded its ID (otherwise nothing happens). An album to
    // replace an incomplete copy must have been fetched whole (every track the source has media
    // for has its file); the copy is deleted first (a deletion whose reply was lost is confirmed by
    // reading the albums again), else it stays and CLKExporterException 3 says it was not replaced.
    // Then creates it (it takes the destination's album and artist ids), uploads its tracks (one
    // without media as a placeholder of Type 1, 1 s), ends the changes (the transfer connection's
    // close; a destination that stops answering there fails the album) and removes the
    // placeholders. One that exists already is a warning. Throws CLKExporterException 1 (abort,
    // also when a failure came of it), 2 (a reconnection failed) or 3, after removing the album
    // when it was created and not yet sent whole; after the user's abort, wherever it was noticed,
    // and on a destination that stopped answering (CGatewayConnection::IsLost, IsAbandoned), nothing
    // is removed and a warning names the album as left there instead (the run is then unfinished).
    // When the incomplete copy it replaced was deleted and the album is not there either, the
    // failure's text says so (after an abort, a warning). Placeholders that cannot be removed stay
    // with a warning naming each; the album stays.
    void ExportAlbum(CAlbum& album) override;
    // After a failed export that was no abort: reconnects and deletes album (by its destination
    // ID); whether it is gone. An abort the user asks for meanwhile is ignored. A failure is confirmed by
    // reading the destination's albums again: an error says that album stays there, or may, and nothing when
    // it is gone; a destination that stopped answering meanwhile is not asked, and a warning names the album
    // as left there. The exporter stays connected for the next album.
    bool RemoveAlbum(CAlbum& album);

    std::string NotReplaced(const CAlbum& album) override;
    std::string DestinationWithSerial(const std::string& serial) override;

    // Formats message code with the inserts and sends it as type; with checkAbort, then throws
    // CLKExporterException 1 when the user has aborted.
    template <typename... Inserts>
    void Report(int type, bool checkAbort, int code, const Inserts&... inserts) {
        ReportV_(type, checkAbort, code, CResArgs{CResArg(inserts)...});
    }

    // The exporter's rule for the user's abort: throws CLKExporterException 1 when the user has
    // aborted, or when failure (one caught while it worked; null: none) is the user's abort. A
    // command whose export the abort ends (Restore) asks it too.
    void CheckAbort(const CPellaxException* failure = nullptr) const;

  private:
    // An incomplete copy on the destination and the source's tracks it was judged by.
    struct Replacement {
        CAlbum there;       // the destination's album (its ID there)
        CTrackList source;  // the source album's tracks as the filter read them
    };
    // Whether the destination still holds an album.
    enum class Held { kGone, kThere, kUnknown };

    void ReportV_(int type, bool checkAbort, int code, const CResArgs& args);
    // Connects to the destination and initialises; with wake, brings it out of standby between.
    // With checkAbort, the messages that the table marks are followed by the abort check.
    void Open_(bool wake, bool checkAbort);
    // The failure of a filter that could not read the destination's list, with inner's text.
    CLKExporterException FilterFailure_(const std::string& inner);
    // Decides what the destination album there, album's match, is (copy: how its tracks stand to
    // tracks, the source's it was judged by) and says so; adds album's ID to *wanted when it goes,
    // recording what it replaces.
    void Settle_(const CAlbum& album, const CTrackList& tracks, const CAlbum& there, const LKCopyCheck& copy,
                 std::set<std::uint32_t>* wanted);
    // Deletes the tracks of left from album there; a warning names each that stays.
    void RemoveLeftovers_(const CAlbum& there, std::vector<CTrack> left);
    // Deletes the incomplete copy r.there once album is fetched whole; throws what says why not.
    void ReplaceCopy_(const CAlbum& album, const Replacement& r);
    // album's failure with text (and inner's text after it) appended.
    CLKExporterException Failure_(const CAlbum& album, const std::string& text, const std::string& inner);
    // The formatted message code naming album's title and the destination.
    std::string AlbumText_(int code, const CAlbum& album);
    // Whether the destination still holds album (by its ID), reading its albums again, over a new
    // connection when the old one fails.
    Held Holds_(const CAlbum& album);
    // The export after the check that album is wanted; *created tells whether it was created,
    // *sent whether every track went and its changes ended.
    void Export_(CAlbum& album, bool* created, bool* sent);
    // Ends the changes of album's export by closing the transfer connection; throws
    // CLKExporterException 3 with the session's failure when the destination stopped answering.
    void EndChanges_(const CAlbum& album);
    // The failure of album's export with inner's text (null: none); the user's abort instead when
    // the user has aborted.
    CLKExporterException ExportFailure_(const CAlbum& album, const CPellaxException* inner);
    // What a failed export leaves, created and sent telling how far it got: the album removed
    // (RemoveAlbum) when it was created and not sent whole, or, after the user's abort (failure's, or
    // one noticed by now) and on a destination lost or abandoned, named as left (LeaveAlbum_). When the copy
    // it replaced was deleted (replaced) and the album is not there now, *failure gets the text that says so
    // appended; with no failure, or the user's abort, a warning says it.
    void Abandon_(CAlbum& album, bool created, bool sent, bool replaced, CPellaxException* failure);
    // Warns that album stays on the destination as far as it was sent (and, when the next run cannot
    // know it again by a CDDB id or its names, that it is not replaced), and marks the run unfinished.
    void LeaveAlbum_(const CAlbum& album);
    // Creates album on the destination; false (after a warning) when it exists there already.
    // *created is true once the album exists on the destination, failure or not.
    bool CreateAlbum_(CAlbum& album, bool* created);
    // Uploads every track; whether one of them went as a placeholder.
    bool SendTracks_(CAlbum& album);
    // The opener's file for track index of count; a closed File without an opener.
    platform::File OpenTrack_(CTrack& track, int index, int count);
    // Deletes the placeholders of album's tracks without media over fresh connections; those that
    // cannot be are named in warnings and stay. The user's abort passes, after those warnings.
    void RemovePlaceholders_(CAlbum& album);
    // Sleeps ms, or less once the user has aborted.
    void PauseUnlessAborted_(unsigned ms);
    // Deletes the tracks of left in order, each taken out once deleted; whether none is left. The
    // user's abort passes; any other failure keeps its track and the next is tried.
    bool DeleteTracks_(std::vector<CTrack>& left);
    // Takes out of left the tracks album on the destination no longer has; false when its tracks
    // cannot be read.
    bool DropGone_(const CAlbum& album, std::vector<CTrack>& left);
    // Warns that each track of left stays on album, and marks the run unfinished.
    void LeaveTracks_(const CAlbum& album, const std::vector<CTrack>& left);

    CLKResString res_;                                // messages 80-108
    CGatewayConnection gateway_;                      // the session with the destination
    std::string destination_;                         // its address
    bool noDuplicates_ = false;                       // match albums without CDDB id by title, artist, genre
    bool namesByTracks_ = false;                      // and then only when their tracks agree
    std::set<std::uint32_t> toExport_;                // the source IDs of what FilterAlbums found missing
    std::map<std::uint32_t, Replacement> toReplace_;  // incomplete copies the albums replace, by source ID
    SourceTracks sourceTracks_;                       // the source's tracks; empty: the album's own
    TrackOpener opener_;                              // readies each track's media; may be empty
};
