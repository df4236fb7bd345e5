/*
 * Turns the entries of SEARCH replies into BrowseItem values and prints them. parse reads AT first
 * and then the fields of the entry's list type, in that type's order. It reads through an
 * EntryReader that moves the caller's index one parameter per read, so a misplaced tag still
 * leaves index past the entry's tags. Track entries may carry one extra NONE parameter, which
 * parse checks and skips by itself.
 */
#include "BrowseItem.h"

#include <ostream>

#include "Packet.h"
#include "RcKeywords.h"
#include "RcText.h"

using namespace RcKeywords;

BrowseItem::BrowseItem(int recordtype_, uint32_t num_, uint32_t id_, const std::string& name_, bool media_)
    : recordtype(recordtype_), num(num_), name(name_), id(id_), media(media_) {}

BrowseItem::BrowseItem(int recordtype_, const std::string& name_, uint32_t id_, const std::string& artist_,
                       const std::string& genre_)
    : recordtype(recordtype_), name(name_), id(id_), artist(artist_), genre(genre_) {}

namespace {

// Tag-checked reads sharing one success flag; every read advances the position,
// found or not, so a failed entry consumes exactly its kind's number of tags.
class EntryReader {
  public:
    EntryReader(Packet& pkt, int& index) : pkt_(pkt), index_(index) {}
    std::string text(const char* tag) { return pkt_.GetParamValueIfTag(tag, index_++, &ok_); }
    uint32_t number(const char* tag) { return pkt_.GetParamU32IfTag(tag, index_++, &ok_); }
    bool ok() const { return ok_; }

  private:
    Packet& pkt_;
    // Bound to the caller's index, so parse sees every advance, including when it reads the NONE
    // tag directly.
    int& index_;
    bool ok_ = true;
};

}  // namespace

bool BrowseItem::parse(int recordtype, BrowseItem& item, Packet& pkt, int& index) {
    EntryReader rd(pkt, index);
    item.recordtype = recordtype;
    // Read for every kind before the switch, so an unknown recordtype still consumes one parameter
    // before returning false.
    item.idx = rd.number(kw_AT);
    switch (recordtype) {
        case LT_MEDIA:
            item.name = rd.text(kw_NAME);
            item.id = rd.number(kw_ID);
            item.artist = rd.text(kw_ARTIST);
            item.genre = rd.text(kw_GENRE);
            item.media = false;
            break;
        case LT_ARTIST:
        case LT_GENRE:
            item.name = rd.text(kw_NAME);
            item.id = 0;
            item.artist.clear();
            item.genre.clear();
            item.media = false;
            break;
        case LT_PLAYLIST:
            item.name = rd.text(kw_NAME);
            item.id = rd.number(kw_ID);
            item.artist.clear();
            item.genre.clear();
            item.media = false;
            break;
        case LT_ARTISTMEDIA:
            item.artist = rd.text(kw_NAME);
            item.name = rd.text(kw_MEDIA);
            item.id = rd.number(kw_ID);
            item.genre.clear();
            item.media = false;
            break;
        case LT_GENREMEDIA:
            item.genre = rd.text(kw_NAME);
            item.name = rd.text(kw_MEDIA);
            item.id = rd.number(kw_ID);
            item.artist = rd.text(kw_ARTIST);
            item.media = false;
            break;
        case LT_ALBUMTRACKS:
        case LT_PLTRACKS:
            item.id = rd.number(kw_ID);
            item.name = rd.text(kw_NAME);
            // A track's number is its position in the reply; for example, AT 3 gives num 3.
            item.num = item.idx;
            item.artist.clear();
            item.genre.clear();
            item.media = true;
            // A following NONE marks a track without audio; its absence is no error.
            if (rd.ok() && pkt.GetParamTag(index) == kw_NONE) {
                item.media = false;
                // The NONE check reads the tag without the reader, so this step skips the
                // parameter by itself. NONE is only looked for after an entry whose tags all
                // matched.
                ++index;
            }
            break;
        case LT_PRESET:
            item.name = rd.text(kw_NAME);
            item.id = rd.number(kw_ID);
            // Turns the server id into a 1-based preset number; for example, PresetIdBase + 2
            // gives num 3.
            item.num = item.id - PresetIdBase + 1;
            item.artist.clear();
            item.genre.clear();
            item.media = false;
            break;
        default:
            return false;
    }
    // Covers every tag check of the entry, AT included; a missing NONE never makes it false.
    return rd.ok();
}

std::ostream& operator<<(std::ostream& os, const BrowseItem& item) {
    return os << "idx " << item.idx << " recordtype " << listTypeToString(item.recordtype) << " name "
              << item.name << " id " << item.id << " artist " << item.artist << " genre " << item.genre
              << " num " << item.num << " media " << (item.media ? 1 : 0);
}

// operator<< uses this to print recordtype by name.
std::string listTypeToString(int type) {
    return toString(static_cast<ListType>(type));
}
