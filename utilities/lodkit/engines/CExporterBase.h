// The exporter interface: the engine that writes albums from local files to one or several
// destination servers. Reports through the output sink of its CReporter base, which it borrows.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "media/CAlbumList.h"
#include "output/CReporter.h"

class CExporterBase : public CReporter {
  public:
    // sink must outlive this object.
    explicit CExporterBase(COutputSink& sink) : CReporter(sink) {}

    // Creates album on the destinations that lack it and sends its track files.
    virtual void ExportAlbum(CAlbum& album) = 0;
    // Keeps in albums only those that a destination lacks, and records them for ExportAlbum. The
    // tracks of a source album that a destination album may stand for come through the function
    // SetSourceTracks gave (the command's, with a cache of its own), or are the album's own.
    virtual void FilterAlbums(CAlbumList& albums) = 0;
    // Whether an album without CDDB id matches one of equal title, artist and genre.
    virtual void SetNoDuplicates(bool noDuplicates) = 0;
    // Whether no destination is left to export to: each has stopped answering in time.
    virtual bool IsLost() const = 0;

    // Fills a source album's tracks with their details as an import takes them (names, ids, media
    // flags, types and lengths; a track of no length has no media); may throw.
    using SourceTracks = std::function<void(CAlbum& album)>;
    // Where FilterAlbums reads the tracks of a source album that a destination album may stand
    // for; unset, it takes the album's own tracks (a catalogue's).
    virtual void SetSourceTracks(SourceTracks tracks) = 0;

    // After album could not be fetched: the text that says on which destination the incomplete
    // copy it was to replace stays ("\r\n\t" between two), empty where it replaced nothing.
    virtual std::string NotReplaced(const CAlbum& album) = 0;
    // The address of a connected destination whose serial number is serial; empty when none is
    // (and for an empty serial).
    virtual std::string DestinationWithSerial(const std::string& serial) = 0;
};
