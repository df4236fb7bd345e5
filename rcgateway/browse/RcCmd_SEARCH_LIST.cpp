/*
 * Sends one SEARCH LIST page request, parses the reply's rows into vectors of one string per
 * category, and hands the command to its SearchList. HandleAck keeps the command pending through
 * RXD replies and clears pending_ on every other kind, which isPending reports; only an OK reply
 * is parsed.
 */
#include "RcCmd_SEARCH_LIST.h"

#include "GWLog.h"
#include "ParamHelpers.h"
#include "RcKeywords.h"
#include "RcText.h"
#include "SearchList.h"

using namespace RcKeywords;

RcCmd_SEARCH_LIST::RcCmd_SEARCH_LIST(SearchList* list, int tag, const std::vector<std::string>& categories,
                                     uint32_t from, uint32_t to, bool unique, bool ordered, GW_rctr* owner)
    : tag_(tag), list_(list), columns_(categories.size()), owner_(owner) {
    packet_.SetCmd(kw_SEARCH);
    packet_.SetDestId(ServerDestId);
    packet_.AddParam(kw_LIST, "");
    packet_.AddParam(kw_TAG, tag);
    if (ordered) packet_.AddParam(kw_ORDERED, "");
    for (const std::string& cat : categories) packet_.AddParam(kw_CAT, cat);
    if (unique) packet_.AddParam(kw_UNIQUE, "");
    packet_.AddParam(kw_FROM, std::to_string(from));
    // FOR is the inclusive row count: from 10 and to 19 ask for 10 rows.
    packet_.AddParam(kw_FOR, std::to_string(to - from + 1));
}

bool RcCmd_SEARCH_LIST::HandleAck(Packet& ack, int kind, int) {
    if (kind == 1) return true;  // RXD: more to come
    pending_ = false;
    if (kind != 0) return true;  // ERROR and WARNING end the request unreported
    if (ack.GetParamTag(2) != kw_LIST) return false;
    // A page that cannot be read returns false, and the SearchList is not told.
    if (!readPage_(ack)) return false;
    list_->ack_SEARCH_LIST(this);
    return true;
}

bool RcCmd_SEARCH_LIST::readPage_(Packet& ack) {
    // Every field is reset first, so a reply never keeps the rows or EOF of an earlier page.
    from_ = 0;
    count_ = 0;
    eof_ = false;
    rows_.clear();
    if (ack.GetParamTag(3) != kw_TAG) {
        GWLogMsg(GWL_Warn, "SEARCH LIST ack with no TAG !");
        return false;
    }
    // The tag the server returns replaces the one asked for.
    tag_ = rcAtoi(ack.GetParamValue(3));
    std::vector<std::string> row;
    size_t filled = 0;
    bool inRow = false;
    // Each AT opens a row of columns_ empty strings and each HAS fills the next column; a row is
    // kept only once every column is filled. With two categories, AT HAS a HAS b AT HAS c keeps
    // only a,b and drops the unfinished last row. Other tags are skipped.
    forEachParam(ack, 4, [&](int, const std::string& tag, const std::string& value) {
        if (tag == kw_AT) {
            row.assign(columns_, std::string());
            filled = 0;
            inRow = true;
        } else if (tag == kw_HAS) {
            if (!inRow) {
                GWLogMsg(GWL_Warn, " ack SEARCH_LIST - HAS before AT !!");
            } else if (filled >= columns_) {
                GWLogMsg(GWL_Warn, " ack SEARCH_LIST - too many columns !!");
            } else {
                row[filled++] = value;
                if (filled == columns_) rows_.push_back(row);
            }
        } else if (tag == kw_FROM) {
            from_ = rcAtoU32(value);
        } else if (tag == kw_FOR) {
            count_ = rcAtoU32(value);
        } else if (tag == kw_EOF) {
            eof_ = true;
        }
    });
    return true;
}
