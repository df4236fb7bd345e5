// The catalogue of a backup set as an XML document: every album with its descriptive data and every
// track with its length, name, type and the path of its backed-up file. A catalogue being written
// is kept as its bytes (CCatalogueText) and grows an album at a time. A load reads its file in
// pieces and feeds each to the catalogue's reader (CCatalogueParser) as it comes (decrypted first,
// for an encrypted one): no copy of the whole file and no document tree are made, only the albums
// and tracks it holds. The parse has no network access, no entity substitution and no DTD, and takes any
// whitespace. Written without declaration and without whitespace. Texts are Windows-1252 in the
// program and UTF-8 in the document. Owns what it holds. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "backupset/CCatalogueParser.h"
#include "backupset/CCatalogueText.h"
#include "media/CAlbumList.h"
#include "output/CAbortToken.h"

class COrvoEncrypt;

class CBackupXML {
  public:
    // The largest catalogue file read: 256 MiB, about a million tracks, more than any server holds.
    static constexpr uint64_t kMaxCatalogueBytes = uint64_t{256} << 20;
    // A load reads its file and parses it in pieces of this many bytes (unless SetParsePieceBytes
    // says otherwise), the abort asked between two.
    static constexpr size_t kParsePieceBytes = size_t{1} << 20;
    // A load, once parsed, and a read ask for the abort once per this many albums and tracks.
    static constexpr size_t kElementsPerAbortQuestion = CCatalogueParser::kElementsPerStep;

    CBackupXML();
    virtual ~CBackupXML();
    CBackupXML(const CBackupXML&) = delete;
    CBackupXML& operator=(const CBackupXML&) = delete;

    // Makes a new, empty document (releasing any), one of no root element, to load into.
    void Initialise();
    // Releases the document, if any.
    void Release();
    // A new document holding albums: each album's "ID" is its position in the list, from 0.
    // Throws CBackupXMLException 3.
    void CreateDocument(const CAlbumList& albums);
    // Appends album to the document CreateDocument made (from an empty list, too), its "ID" the
    // number of albums before it: the document then is what CreateDocument makes of the longer
    // list, at the cost of the new album's elements only. Throws CBackupXMLException 3, or 6 when
    // no document was created.
    void AppendAlbum(const CAlbum& album);
    // Removes the album the last AppendAlbum added. REQUIRES: one was added since the last removal.
    void RemoveLastAlbum();
    // Writes the document to path, replacing the file; a loaded or initialised one as CreateDocument
    // makes of its albums (one whose albums do not read: 7, saying why). Throws
    // CBackupXMLException 6-8.
    void SaveDocument(const std::string& path);
    // Writes the document encrypted to path in one pass from memory: the file that
    // encrypt.EncryptFile makes of the file SaveDocument writes, with no plain file on disk. The
    // file at path is replaced only once the new one is whole: the new bytes go into the side file
    // (SideFile), over the catalogue written there the time before, and the two files then change
    // places, so that rewriting after every album frees no disk blocks. Where the file system
    // cannot exchange two files, the side file is renamed over path. Only regular files are written
    // or exchanged: a link or anything else at path or at the side file is refused (7, naming it;
    // a folder at the side file fails its write, COrvoEncryptException 3).
    // Throws CBackupXMLException 6-8 (7 when the exchange fails) or COrvoEncryptException; the file
    // at path then stays as it was.
    void SaveEncrypted(const std::string& path, COrvoEncrypt& encrypt, const char* password);
    // The side file of SaveEncrypted for path: path + ".new".
    static std::string SideFile(const std::string& path);
    // Removes the side file of path, which holds the catalogue written before the last one; for the
    // end of a backup. Never throws: a side file left behind does no harm.
    static void RemoveSideFile(const std::string& path);
    // Loads path into the document, replacing any. The file is opened once and read only as a
    // regular file with one link reached through no link (its folder is found as the system finds
    // it), of at most kMaxCatalogueBytes, as far as it was long when opened; anything else is
    // refused with code 9 saying why. A file that cannot be read, or holds no catalogue, is code 10
    // with the cause after the message: one that is empty (no bytes but blanks) or cut short (it
    // ends inside the document) says so, as does a document whose root element is not
    // "Orvo_Sever_Backup" in no namespace, or that declares a document type; other broken XML gives
    // the XML library's text and line. A document broken early is read no further.
    // REQUIRES: Initialise or CreateDocument was called (else code 6). Throws CBackupXMLException 6,
    // 9, 10 or 11 (the abort); the document stays as it was before the load.
    void LoadDocument(const std::string& path);
    // LoadDocument of the file at relative below root, following no link from root down.
    void LoadDocument(const std::string& root, const std::string& relative);
    // LoadDocument(root, relative) of an encrypted catalogue, each piece decrypted in memory with
    // password as it is read (decrypt's sink is asked for the abort): no plain catalogue reaches a
    // disk. When the decrypted bytes are not XML at all (as a rule, a wrong password: no root
    // element was begun), notXml is the cause of code 10; decrypted XML that is refused (empty, cut
    // short, broken further on, another root, a document type) is named as in a plain catalogue.
    // Throws CBackupXMLException as LoadDocument or COrvoEncryptException (13: aborted).
    void LoadEncrypted(const std::string& root, const std::string& relative, COrvoEncrypt& decrypt,
                       const char* password, const std::string& notXml);
    // Appends the document's albums, with their tracks (those whose "AlbumID" is the album's "ID"
    // in unsigned decimal, in document order), to albums. An album or track whose attributes do not
    // read fails with code 4 naming it, the albums before it appended. Throws CBackupXMLException
    // 4-6 or 11 (the abort).
    void ReadAlbums(CAlbumList& albums);
    // ReadAlbums that hands the document's albums over instead of copying them, so that one copy
    // of the catalogue is held: a loaded document holds no albums afterwards (a later read or save
    // finds none). Asks for the abort before it begins only (the handing over takes no time).
    void TakeAlbums(CAlbumList& albums);
    // While token is set, a load asks it between two pieces of its file (an encrypted catalogue's
    // decryption asks its own sink), and a load and a read every kElementsPerAbortQuestion albums
    // and tracks, and a read before it begins: the user's abort is CBackupXMLException 11, as is a
    // failure met that is the user's abort (the decryption's). token must outlive its use; null:
    // nothing asks.
    void SetAbortToken(const CAbortToken* token) { abort_ = token; }
    // The loads from now on read and parse their files in pieces of bytes bytes. REQUIRES: bytes > 0.
    void SetParsePieceBytes(size_t bytes) { pieceBytes_ = bytes; }

  private:
    // LoadDocument(root, relative), with each piece decrypted first when decrypt is not null.
    void Load(const std::string& root, const std::string& relative, COrvoEncrypt* decrypt,
              const char* password, const std::string& notXml);
    // The catalogue's rule for the user's abort: throws CBackupXMLException 11 when the token says
    // the user has aborted, or failure (null: none) is the user's abort.
    void CheckAbort_(const CPellaxException* failure = nullptr) const;
    // ReadAlbums, or with take TakeAlbums.
    void Read_(CAlbumList& albums, bool take);
    // The catalogue of the written document.
    std::unique_ptr<CCatalogueContents> ParseWritten_() const;
    // For a save to path: the text of a loaded document; null for a written one (written_).
    // Throws CBackupXMLException 6-8.
    std::unique_ptr<CCatalogueText> TextToSave_(const std::string& path) const;

    std::unique_ptr<CCatalogueContents> loaded_;  // the loaded or initialised document; none otherwise
    std::unique_ptr<CCatalogueText> written_;     // the document CreateDocument made; none otherwise
    const CAbortToken* abort_ = nullptr;          // not owned; null: nothing asks for the abort
    size_t pieceBytes_ = kParsePieceBytes;        // a load reads and parses so many bytes at a time
};
