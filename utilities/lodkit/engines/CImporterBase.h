// The importer interface: the engine that reads albums from a source server into local files.
// Reports through the output sink of its CReporter base, which it borrows. Main thread only.
#pragma once

#include <string>

#include "media/CAlbumList.h"
#include "output/CReporter.h"

class CImporterBase : public CReporter {
  public:
    // sink must outlive this object.
    explicit CImporterBase(COutputSink& sink) : CReporter(sink) {}

    // Replaces albums by the server's albums.
    virtual void GetAlbums(CAlbumList& albums) = 0;
    // Fills the tracks of every album of albums.
    virtual void GetAlbumInfo(CAlbumList& albums) = 0;
    // Copies the track files of album into local files and names them in its tracks.
    virtual void ImportAlbum(CAlbum& album) = 0;
    // Whether the files are encrypted, and with which password (empty: the server's serial number).
    virtual void SetEncryption(bool encrypt, const std::string& password) = 0;
};
