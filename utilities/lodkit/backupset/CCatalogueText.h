// The backup catalogue as it is written: the document's bytes, kept between albums and grown by one
// album at a time, so that rewriting the catalogue after every album costs only the new album's
// elements and one pass over the bytes. The form is the one the XML library saves for the document
// (no declaration, no whitespace, attributes in the catalogue's order, UTF-8, its escapes).
// Owns its text. One thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/CAlbum.h"
#include "media/CAlbumList.h"

class CCatalogueText {
  public:
    // Appends the albums in turn, as AppendAlbum does, with room made for them first.
    void AppendAlbums(const CAlbumList& albums);
    // Appends album as the next "Album" element, its "ID" its position from 0, and its tracks as
    // "Track" elements after the tracks of the albums before it. On an exception the text stays
    // as it was.
    void AppendAlbum(const CAlbum& album);
    // Removes the album the last AppendAlbum added. REQUIRES: one was added since the last removal.
    void RemoveLastAlbum();
    // The document's bytes, in order; valid until the next AppendAlbum or the text's end.
    std::vector<std::string_view> Pieces() const;
    // The document's bytes as one text.
    std::string Text() const;

  private:
    void WriteAlbumAttributes(const CAlbum& album, int id);
    void WriteTrackAttributes(const CTrack& track, int albumId, int index);

    std::string albums_;       // the "Album" elements
    std::string tracks_;       // the "Track" elements
    int count_ = 0;            // albums appended
    size_t albumsBefore_ = 0;  // the sizes of albums_ and tracks_ before the last album
    size_t tracksBefore_ = 0;
};
