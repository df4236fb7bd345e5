// The catalogue of a backup set as an XML document: every album with its descriptive data and every
// track with its length, name, type and the path of its backed-up file. A catalogue being written
// is kept as its bytes (CCatalogueText) and grows an album at a time; one read is a libxml2
// document, parsed with no network access, no entity substitution and no DTD, whatever its
// whitespace. Written without declaration and without whitespace. Texts are Windows-1252 in the
// program and UTF-8 in the document. Owns its document. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "backupset/CCatalogueText.h"
#include "media/CAlbumList.h"

class COrvoEncrypt;
struct _xmlDoc;
struct _xmlNode;

class CBackupXML {
  public:
    // The largest catalogue file read: 256 MiB, about a million tracks, more than any server holds.
    static constexpr uint64_t kMaxCatalogueBytes = uint64_t{256} << 20;
    // A load reads its file and parses its document in pieces of this many bytes, the abort asked
    // between two.
    static constexpr size_t kParsePieceBytes = size_t{1} << 20;
    // A read asks for the abort once per this many albums and tracks read.
    static constexpr size_t kElementsPerAbortQuestion = 4096;

    // Asks whether the user has aborted, and then throws (a CPellaxException: the caller's abort).
    using AbortCheck = std::function<void()>;

    CBackupXML() = default;
    virtual ~CBackupXML();
    CBackupXML(const CBackupXML&) = delete;
    CBackupXML& operator=(const CBackupXML&) = delete;

    // Creates a new, empty document (releasing any). Throws CBackupXMLException 1.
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
    // Writes the document to path, replacing the file. Throws CBackupXMLException 6-8.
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
    // with the cause after the message. REQUIRES: Initialise or CreateDocument was called (else
    // code 6). Throws CBackupXMLException 6, 9 or 10.
    void LoadDocument(const std::string& path);
    // LoadDocument of the file at relative below root, following no link from root down.
    void LoadDocument(const std::string& root, const std::string& relative);
    // LoadDocument(root, relative) of an encrypted catalogue, decrypted in memory with password
    // (decrypt's sink is asked for the abort): no plain catalogue reaches a disk. When the
    // decrypted bytes are not XML at all (as a rule, a wrong password: no root element was begun),
    // notXml is the cause of code 10; decrypted XML that is refused (cut short, broken further on,
    // a document type) is named as in a plain catalogue.
    // Throws CBackupXMLException as LoadDocument or COrvoEncryptException (13: aborted).
    void LoadEncrypted(const std::string& root, const std::string& relative, COrvoEncrypt& decrypt,
                       const char* password, const std::string& notXml);
    // Appends the document's albums, with their tracks, to albums. Throws CBackupXMLException 4-6.
    void ReadAlbums(CAlbumList& albums);
    // While check is set, a load runs it between two pieces of its file's read and of its parse
    // (an encrypted catalogue's decryption asks its own sink), and a read before it
    // reads the albums and every kElementsPerAbortQuestion albums and tracks; what it throws
    // passes on unchanged, the document left as it was before the load or partly read.
    void SetAbortCheck(AbortCheck check) { abort_ = std::move(check); }

  private:
    // LoadDocument(root, relative), with the file's bytes decrypted first when decrypt is not null.
    void Load(const std::string& root, const std::string& relative, COrvoEncrypt* decrypt,
              const char* password, const std::string& notXml);
    // The bytes of a loaded document, as the XML library saves it. Throws XmlError.
    std::string SerialiseDocument();
    // Parses the written catalogue into document_ for reading. Throws XmlError.
    void ParseWritten();
    void ReadAlbumAttributes(_xmlNode* node, CAlbum& album);
    void ReadTrackAttributes(_xmlNode* node, CTrack& track);
    // The XML library's text for its last error.
    static std::string GetXmlErrorText();

    _xmlDoc* document_ = nullptr;              // owned; loaded, or parsed from written_ for reading
    std::unique_ptr<CCatalogueText> written_;  // the document CreateDocument made; none otherwise
    AbortCheck abort_;                         // empty: nothing asks for the abort
};
