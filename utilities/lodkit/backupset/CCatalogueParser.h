// The reader of a backup catalogue: the XML library's push parser, fed the catalogue's bytes in
// pieces of whatever size the caller reads them in, a piece boundary anywhere (inside a name, a
// value, a tag, a character), with the same outcome whatever the pieces; it keeps the albums and
// tracks the elements give and no document. No network, no entity substitution, no DTD, no printed
// errors; a document that declares a document type, whose root is another (once the root's tag
// proves whole), or that is in a four-byte encoding is refused at once. Owns its parser. One thread
// at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "media/CAlbumList.h"

// What a catalogue holds: the albums that read, each with its tracks, in document order, and why the
// album after them did not read (empty: every album did).
struct CCatalogueContents {
    CAlbumList albums;
    std::string failure;
};

// Why a parse gave no catalogue, and whether what it read was XML at all: a document whose root
// element was begun (cut short, broken further on, another root), that declares a document type or
// that is empty is, the bytes of a wrong password are not.
struct CCatalogueFailure {
    std::string why;
    bool xml = false;
};

class CCatalogueParser {
  public:
    // Finish calls its step once per this many albums and tracks put together.
    static constexpr size_t kElementsPerStep = 4096;

    // Throws std::runtime_error when the XML library cannot make a parser.
    CCatalogueParser();
    ~CCatalogueParser();
    CCatalogueParser(const CCatalogueParser&) = delete;
    CCatalogueParser& operator=(const CCatalogueParser&) = delete;

    // Parses the next size bytes (any number, none too); false once the document is broken or
    // refused: the rest need not come.
    bool Feed(const char* data, size_t size);
    // Ends the document: what it holds, its albums' tracks grouped (step, unless empty, runs once per
    // kElementsPerStep albums and tracks, and what it throws passes on), or null with *failure saying
    // why. REQUIRES: called once, after the last Feed.
    std::unique_ptr<CCatalogueContents> Finish(const std::function<void()>& step, CCatalogueFailure* failure);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;  // the parser and what it has read
};
