// The catalogue of a backup set as an XML document (libxml2): every album with its descriptive
// data and every track with its length, name, type and the path of its backed-up file. Written
// without declaration and without whitespace; read whatever its whitespace, with no network
// access, no entity substitution and no DTD. Texts are Windows-1252 in the program and UTF-8 in
// the document. Owns its document. Main thread only.
#pragma once

#include <string>

#include "CAlbumList.h"

struct _xmlDoc;
struct _xmlNode;

class CBackupXML {
  public:
    CBackupXML() = default;
    virtual ~CBackupXML();
    CBackupXML(const CBackupXML&) = delete;
    CBackupXML& operator=(const CBackupXML&) = delete;

    // Creates a new, empty document (releasing any). Throws CBackupXMLException 1.
    void Initialise();
    // Releases the document, if any.
    void Release();
    // A new document holding albums: each album's "ID" is its position in the list, from 0.
    // Throws CBackupXMLException 1-3.
    void CreateDocument(const CAlbumList& albums);
    // Writes the document to path, replacing the file. Throws CBackupXMLException 6-8.
    void SaveDocument(const std::string& path);
    // Loads path into the document. REQUIRES: Initialise was called (else code 6).
    // Throws CBackupXMLException 6, 9 or 10.
    void LoadDocument(const std::string& path);
    // Appends the document's albums, with their tracks, to albums. Throws CBackupXMLException 4-6.
    void ReadAlbums(CAlbumList& albums);

  private:
    void WriteAlbumAttributes(_xmlNode* node, const CAlbum& album, int id);
    void WriteTrackAttributes(_xmlNode* node, const CTrack& track, int albumId, int index);
    void ReadAlbumAttributes(_xmlNode* node, CAlbum& album);
    void ReadTrackAttributes(_xmlNode* node, CTrack& track);
    // The XML library's text for its last error.
    static std::string GetXmlErrorText();

    _xmlDoc* document_ = nullptr;  // owned; none until created or loaded
};
