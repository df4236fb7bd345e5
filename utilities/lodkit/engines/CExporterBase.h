// The exporter interface: the engine that writes albums from local files to one or several
// destination servers. Reports through the output sink of its CReporter base, which it borrows.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>

#include "CAlbumList.h"
#include "CReporter.h"

class CExporterBase : public CReporter {
  public:
    // sink must outlive this object.
    explicit CExporterBase(COutputSink& sink) : CReporter(sink) {}

    // Creates album on the destinations that lack it and sends its track files.
    virtual void ExportAlbum(CAlbum& album) = 0;
    // Keeps in albums only those that a destination lacks, and records them for ExportAlbum.
    virtual void FilterAlbums(CAlbumList& albums) = 0;
    // Whether an album without CDDB id matches one of equal title, artist and genre.
    virtual void SetNoDuplicates(bool noDuplicates) = 0;
    // Whether no destination is left to export to: each has stopped answering in time.
    virtual bool IsLost() const = 0;

    // How many tracks with media a source album has; may throw.
    using TrackCount = std::function<std::size_t(const CAlbum&)>;
    // Where FilterAlbums learns a matched album's track count on its source; unset, it counts the
    // album's own tracks (a catalogue's).
    virtual void SetSourceTrackCount(TrackCount count) = 0;
};
