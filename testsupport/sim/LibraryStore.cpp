/*
 * Saves a library to a folder and reads it back. A dump is a text manifest, library.txt, starting
 * with a magic line, then a server record, the artists, and each album followed by its tracks,
 * plus one binary file per track with media under tracks/, named by the track id in hex. Fields
 * are key=value words with values percent-encoded so a line splits on blanks. Loading parses each
 * line into a Record, hands it to a ManifestReader that checks ids and media sizes, then raises
 * the id counters so new ids can't repeat loaded ones.
 */
#include "LibraryStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SimNumber.h"

namespace orvosim {
namespace {

constexpr const char* kMagic = "orvo-sim-library 1";

// Values are written with bytes outside 0x21-0x7E, "%" and "=" as %XX, so a line splits on blanks.
std::string encode(const std::string& value) {
    // For example "A B%" becomes "A%20B%25"; "=" is encoded so a value can't be taken for a key
    // separator.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '=') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Accepts upper- and lower-case hex; a "%" without two hex digits after it, such as a trailing
// "%4", makes the whole value invalid.
bool decode(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0) return false;
        out->push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
        i += 2;
    }
    return true;
}

std::string trackFile(const std::string& dir, uint32_t id) {
    char name[32];
    // Eight hex digits fit any 32-bit id, and 32 bytes hold the path suffix with room to spare.
    std::snprintf(name, sizeof name, "/tracks/%08x.bin", id);
    return dir + name;
}

// Creates a single level only: the parent must already exist. An existing folder counts as
// success, so dumping over an earlier dump works.
bool makeDir(const std::string& path, std::string* error) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    *error = "cannot create folder " + path + ": " + std::strerror(errno);
    return false;
}

// One manifest line: its kind and its key=value fields.
struct Record {
    std::string kind;
    std::map<std::string, std::string> fields;
    // A missing key reads as an empty string, so a record without a name loads with an empty name.
    bool has(const char* key) const { return fields.count(key) != 0; }
    const std::string& text(const char* key) const {
        static const std::string empty;
        auto it = fields.find(key);
        return it == fields.end() ? empty : it->second;
    }
};

// The first word is the kind; every later word needs an "=", and its value must decode. A repeated
// key keeps its last value.
bool parseRecord(const std::string& line, Record* out) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> out->kind)) return false;
    while (words >> word) {
        size_t eq = word.find('=');
        std::string value;
        if (eq == std::string::npos || !decode(word.substr(eq + 1), &value)) return false;
        out->fields[word.substr(0, eq)] = value;
    }
    return true;
}

bool number(const Record& r, const char* key, uint32_t* out) {
    return parseDecimal(r.text(key), out);
}

// Reads the whole file as raw bytes; only a hard stream error counts as failure after opening.
bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *out = bytes.str();
    return !in.bad();
}

// Reader state for one manifest.
class ManifestReader {
  public:
    ManifestReader(const std::string& dir, SimLibrary* lib) : dir_(dir), lib_(lib) {}

    // Dispatches on the record kind; an unknown kind stops the load.
    bool line(const Record& r, std::string* why) {
        if (r.kind == "server") return server(r, why);
        if (r.kind == "artist") return artist(r, why);
        if (r.kind == "album") return album(r, why);
        if (r.kind == "track") return track(r, why);
        *why = "unknown record " + r.kind;
        return false;
    }

  private:
    // Fills the counters straight into the library; revision is checked for the 0 to 255 range
    // before being narrowed to one byte. Text fields may be absent and then load empty.
    bool server(const Record& r, std::string* why) {
        uint32_t revision = 0;
        bool ok = number(r, "revision", &revision) && revision <= 255 && number(r, "free", &lib_->freeKiB) &&
                  number(r, "drives", &lib_->cdDrives) && number(r, "next-album", &lib_->nextAlbum) &&
                  number(r, "next-track", &lib_->nextTrack) && number(r, "next-artist", &lib_->nextArtist);
        if (!ok) *why = "bad server record";
        lib_->revision = static_cast<uint8_t>(revision);
        lib_->serialNumber = r.text("serial");
        lib_->softwareVersion = r.text("software");
        lib_->protocolVersion = r.text("protocol");
        lib_->powerMode = r.text("power");
        return ok;
    }

    // One set covers artists, albums and tracks together, so an id used by any two records, or an
    // id of 0, is rejected.
    bool fresh(uint32_t id, std::string* why) {
        if (id != 0 && ids_.insert(id).second) return true;
        *why = "zero or repeated id " + std::to_string(id);
        return false;
    }

    bool artist(const Record& r, std::string* why) {
        SimArtist a;
        if (!number(r, "id", &a.id)) return (*why = "bad artist record", false);
        if (!fresh(a.id, why)) return false;
        a.name = r.text("name");
        lib_->artists.push_back(a);
        return true;
    }

    bool album(const Record& r, std::string* why) {
        SimAlbum a;
        if (!number(r, "id", &a.id) || !number(r, "artist-id", &a.artistId))
            return (*why = "bad album record", false);
        if (!fresh(a.id, why)) return false;
        a.title = r.text("title");
        a.artist = r.text("artist");
        a.genre = r.text("genre");
        a.subGenre = r.text("subgenre");
        a.cddbId = r.text("cddb");
        lib_->albums.push_back(std::move(a));
        return true;
    }

    // A track belongs to the album read last, so the manifest must list each album's tracks right
    // after it.
    bool track(const Record& r, std::string* why) {
        SimTrack t;
        uint32_t hasMedia = 0, size = 0;
        if (lib_->albums.empty()) return (*why = "track before any album", false);
        if (!number(r, "id", &t.id) || !number(r, "format", &t.format) ||
            !number(r, "length", &t.lengthSeconds) || !number(r, "media", &hasMedia) || hasMedia > 1 ||
            !number(r, "size", &size))
            return (*why = "bad track record", false);
        if (!fresh(t.id, why)) return false;
        t.name = r.text("name");
        t.hasMedia = hasMedia == 1;
        // With media=1 the track file must exist and hold exactly size bytes; with media=0 no file
        // is read and size is only parsed.
        if (t.hasMedia) {
            std::string path = trackFile(dir_, t.id);
            std::string bytes;
            if (!readFile(path, &bytes)) return (*why = "cannot read " + path, false);
            if (bytes.size() != size) return (*why = "wrong size of " + path, false);
            t.media = std::move(bytes);
        }
        lib_->albums.back().tracks.push_back(std::move(t));
        return true;
    }

    // A reference to loadLibrary's argument, so the reader must not outlive that call.
    const std::string& dir_;  // the folder read
    SimLibrary* lib_;         // the library filled
    std::set<uint32_t> ids_;  // ids seen so far
};

// Raises the id counters above every id present, so a fresh id never repeats a loaded one.
void keepIdsFresh(SimLibrary* lib) {
    // Ids are base plus counter: a track id of kTrackIdBase + 41 raises nextTrack to at least 42.
    // Ids below the base leave the counter alone.
    auto raise = [](uint32_t* next, uint32_t id, uint32_t base) {
        if (id >= base && id - base >= *next) *next = id - base + 1;
    };
    for (const SimArtist& a : lib->artists) raise(&lib->nextArtist, a.id, kArtistIdBase);
    for (const SimAlbum& a : lib->albums) {
        raise(&lib->nextAlbum, a.id, kAlbumIdBase);
        for (const SimTrack& t : a.tracks) raise(&lib->nextTrack, t.id, kTrackIdBase);
    }
}

}  // namespace

bool dumpLibrary(const SimLibrary& lib, const std::string& dir, std::string* error) {
    // Both folders are made before anything is written.
    if (!makeDir(dir, error) || !makeDir(dir + "/tracks", error)) return false;
    std::ostringstream m;
    m << kMagic << "\n";
    m << "server serial=" << encode(lib.serialNumber) << " software=" << encode(lib.softwareVersion)
      << " protocol=" << encode(lib.protocolVersion) << " revision=" << unsigned{lib.revision}
      << " power=" << encode(lib.powerMode) << " free=" << lib.freeKiB << " drives=" << lib.cdDrives
      << " next-album=" << lib.nextAlbum << " next-track=" << lib.nextTrack
      << " next-artist=" << lib.nextArtist << "\n";
    for (const SimArtist& a : lib.artists) m << "artist id=" << a.id << " name=" << encode(a.name) << "\n";
    for (const SimAlbum& a : lib.albums) {
        m << "album id=" << a.id << " title=" << encode(a.title) << " artist=" << encode(a.artist)
          << " genre=" << encode(a.genre) << " subgenre=" << encode(a.subGenre)
          << " cddb=" << encode(a.cddbId) << " artist-id=" << a.artistId << "\n";
        for (const SimTrack& t : a.tracks) {
            m << "track id=" << t.id << " name=" << encode(t.name) << " format=" << t.format
              << " length=" << t.lengthSeconds << " media=" << (t.hasMedia ? 1 : 0)
              << " size=" << t.media.size() << "\n";
            // Tracks without media get no file; loading never looks for one.
            if (!t.hasMedia) continue;
            std::ofstream out(trackFile(dir, t.id), std::ios::binary | std::ios::trunc);
            out.write(t.media.data(), static_cast<std::streamsize>(t.media.size()));
            if (!out.flush()) return (*error = "cannot write " + trackFile(dir, t.id), false);
        }
    }
    // The manifest is written last, after every track file has been flushed, so a dump that failed
    // midway has no new manifest.
    std::ofstream out(dir + "/library.txt", std::ios::binary | std::ios::trunc);
    out << m.str();
    if (!out.flush()) return (*error = "cannot write " + dir + "/library.txt", false);
    return true;
}

bool loadLibrary(const std::string& dir, SimLibrary* lib, std::string* error) {
    std::string text;
    if (!readFile(dir + "/library.txt", &text))
        return (*error = "cannot read " + dir + "/library.txt", false);
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kMagic)
        return (*error = dir + "/library.txt is not a simulated server's library", false);
    // Reads into a separate library and only moves it into *lib on success, so *lib is untouched
    // after any failure.
    SimLibrary loaded;
    // Empties the artist list so that it holds only the manifest's artists.
    loaded.artists.clear();
    ManifestReader reader(dir, &loaded);
    for (int number = 2; std::getline(lines, line); ++number) {
        // A fresh Record per line, as parseRecord adds fields and never clears them.
        Record r;
        std::string why;
        if (line.empty()) continue;
        if (!parseRecord(line, &r)) why = "malformed line";
        if (why.empty() && reader.line(r, &why)) continue;
        *error = dir + "/library.txt line " + std::to_string(number) + ": " + why;
        return false;
    }
    // Counters read from the server record may lag behind the ids present; this raises them after
    // every record has been read.
    keepIdsFresh(&loaded);
    *lib = std::move(loaded);
    return true;
}

}  // namespace orvosim
