/*
 * Builds the CONFIG request packets, parses their OK replies into public fields and passes each
 * result on. The single commands call their ConfigGateway owner from docallback_, or through the
 * callback set on them, once a reply is parsed. The paged commands append rows straight into their
 * composite, whose ack method sends the next page and reports to the ConfigGateway only when the
 * list ends. Each page is requested with FOR 0, so the composite advances by the FOR count each
 * reply carries.
 */
#include "ConfigCmds.h"

#include "CmdGateway.h"
#include "ConfigGateway.h"
#include "GWLog.h"
#include "GatewayBase.h"
#include "RcKeywords.h"
#include "RcLocalError.h"

using namespace RcKeywords;

namespace {
// Adds FROM and FOR when they are not 0.
void addRange(Packet& pkt, int from, int count) {
    // A 0 leaves the parameter out of the request entirely; the composites send 0 for FOR on every
    // page.
    if (from != 0) pkt.AddParam(kw_FROM, from);
    if (count != 0) pkt.AddParam(kw_FOR, count);
}

// Reads up to count rows of width parameters from position first with readRow(position), which
// returns false on a row that breaks the tag chain. Logs a row count that differs from count and
// sets eof when the parameter after the rows is tagged "EOF". True when the page may call back.
template <typename ReadRow>
bool readPageRows(Packet& ack, const char* cls, int first, int width, int count, bool& ok, bool& eof,
                  ReadRow readRow) {
    int rows = 0;
    int i = first;
    // Stops at the first row readRow rejects or once count rows are read; readRow shares ok, so
    // any mismatched tag also clears the flag seen after the loop.
    while (ok && rows < count && readRow(i)) {
        ++rows;
        i += width;
    }
    // A short page is only logged here; for example, FOR 5 with 3 good rows logs "3 != 5", and the
    // function then returns false.
    if (rows != count) {
        GWLogMsg(GWL_Warn, "%s::HandleAck_OK - itemcount %i != ffor %i", cls, rows, count);
    }
    // i now points just past the last row read, so EOF is looked for there; 2 three-wide rows from
    // 6 put it at 12.
    if (ok && ack.GetParamTag(i) == kw_EOF) eof = true;
    // True only for a full, cleanly tagged page, which is the caller's condition for calling
    // docallback_.
    return ok && rows == count;
}
}  // namespace

RcCmd_CFG_CATS::RcCmd_CFG_CATS(ConfigGateway* owner, const std::string& dest)
    : RcCmdTmpl(kw_CONFIG, dest), owner_(owner) {
    // CATEGORIES is sent with an empty value; the tag alone makes the request.
    packet_.AddParam(kw_CATEGORIES, "");
}

void RcCmd_CFG_CATS::docallback_(GWCmdResult& result) {
    owner_->ACK_CFG_CATS(this, result);
}

bool RcCmd_CFG_CATS::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    // The reply must echo CONFIG and CATEGORIES at 2 and 3; otherwise nothing is parsed and false
    // is returned.
    if (ack.GetParamTag(2) != kw_CONFIG || ack.GetParamTag(3) != kw_CATEGORIES) return false;
    // Every later parameter should be a CAT row; other tags are logged and skipped, so they do not
    // stop the loop.
    for (int i = 4; i <= ack.NumParams(); ++i) {
        std::string tag, value;
        ack.GetParam(i, &tag, &value);
        if (tag == kw_CAT) {
            categories.push_back(value);
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_CFG_CATS::HandleAck_OK - unexpected Param %s", tag.c_str());
        }
    }
    docallback_(result);
    return true;
}

RcCmd_CFG_LIST_HEADING::RcCmd_CFG_LIST_HEADING(CompCmd_CFG_LIST_HEADING* comp, const std::string& dest,
                                               const std::string& name, int fromPos, int num)
    : RcCmdTmpl(kw_CONFIG, dest), comp_(comp), compRef_(comp) {
    packet_.AddParam(kw_LIST, name);
    addRange(packet_, fromPos, num);
}

void RcCmd_CFG_LIST_HEADING::docallback_(GWCmdResult& result) {
    comp_->ack_CFG_LIST_HEADING(this, result);
}

bool RcCmd_CFG_LIST_HEADING::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CONFIG) return false;
    bool ok = true;
    // The fixed header is LIST at 3, FROM at 4 and FOR at 5, and the rows start at 6; any mismatch
    // clears ok and no rows are read.
    listName = ack.GetParamValueIfTag(kw_LIST, 3, &ok);
    from = ack.GetParamIntIfTag(kw_FROM, 4, &ok);
    count = ack.GetParamIntIfTag(kw_FOR, 5, &ok);
    // Each row is AT, HAS and TYPE. The AT value is only checked, and the row is appended to the
    // composite only when all three tags matched. An unrecognised type name becomes CFG_UNKNOWN.
    bool good = readPageRows(ack, "RcCmd_CFG_LIST_HEADING", 6, 3, count, ok, eof, [&](int i) {
        ack.GetParamValueIfTag(kw_AT, i, &ok);
        std::string item = ack.GetParamValueIfTag(kw_HAS, i + 1, &ok);
        std::string type = ack.GetParamValueIfTag(kw_TYPE, i + 2, &ok);
        if (ok) comp_->items.emplace_back(item, CfgTypeFromName(type));
        return ok;
    });
    // The composite hears of this page only when readPageRows reported a full page.
    if (good) docallback_(result);
    return ok;
}

RcCmd_CFG_READ_LIST::RcCmd_CFG_READ_LIST(CompCmd_CFG_READ_LIST* comp, const std::string& dest,
                                         const std::string& cat, const std::string& name, int fromPos,
                                         int num)
    : RcCmdTmpl(kw_CONFIG, dest), comp_(comp), compRef_(comp) {
    packet_.AddParam(kw_READ, cat);
    packet_.AddParam(kw_LIST, name);
    addRange(packet_, fromPos, num);
}

void RcCmd_CFG_READ_LIST::docallback_(GWCmdResult& result) {
    comp_->ack_CFG_READ_LIST(this, result);
}

bool RcCmd_CFG_READ_LIST::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CONFIG) return false;
    bool ok = true;
    // READ at 3 shifts LIST, FROM and FOR to 4 to 6, so the two-parameter AT/HAS rows start at 7.
    category = ack.GetParamValueIfTag(kw_READ, 3, &ok);
    listName = ack.GetParamValueIfTag(kw_LIST, 4, &ok);
    from = ack.GetParamIntIfTag(kw_FROM, 5, &ok);
    count = ack.GetParamIntIfTag(kw_FOR, 6, &ok);
    bool good = readPageRows(ack, "RcCmd_CFG_READ_LIST", 7, 2, count, ok, eof, [&](int i) {
        ack.GetParamValueIfTag(kw_AT, i, &ok);
        std::string value = ack.GetParamValueIfTag(kw_HAS, i + 1, &ok);
        // Values go straight into the composite, in reply order, so every page's rows accumulate
        // there.
        if (ok) comp_->values.push_back(value);
        return ok;
    });
    if (good) docallback_(result);
    return ok;
}

RcCmd_CFG_READ_ITEM::RcCmd_CFG_READ_ITEM(GW_rctr* owner, const std::string& dest, const std::string& cat,
                                         const std::string& itemName)
    : RcCmdTmplCB<RcCmd_CFG_READ_ITEM>(kw_CONFIG, dest), ownerRef_(owner) {
    packet_.AddParam(kw_READ, cat);
    packet_.AddParam(kw_ITEM, itemName);
}

bool RcCmd_CFG_READ_ITEM::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    if (ack.GetParamTag(2) != kw_CONFIG) return false;
    bool hasValue = false;
    // Tags from 3 on are accepted in any order; a repeated tag keeps its last value.
    for (int i = 3; i <= ack.NumParams(); ++i) {
        std::string tag, v;
        ack.GetParam(i, &tag, &v);
        if (tag == kw_READ) {
            category = v;
        } else if (tag == kw_ITEM) {
            item = v;
        } else if (tag == kw_HAS) {
            value = v;
            hasValue = true;
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_CFG_READ_ITEM::HandleAck_OK - unexpected Param %s", tag.c_str());
        }
    }
    if (!hasValue) {
        // A reply without a value answers nothing: an empty serial number is no serial number.
        GWCmdResult failed = unreadableReplyResult("CONFIG READ ITEM");
        // The failure result replaces the server's OK result for the callback, and false is
        // returned after the callback has run.
        docallback_(failed);
        return false;
    }
    docallback_(result);
    return true;
}

RcCmd_CFG_SET_ITEM::RcCmd_CFG_SET_ITEM(ConfigGateway* owner, const std::string& dest, const std::string& cat,
                                       const std::string& itemName, const std::string& value)
    : RcCmdTmpl(kw_CONFIG, dest), reqCategory(cat), reqItem(itemName), owner_(owner) {
    packet_.AddParam(kw_SET, cat);
    packet_.AddParam(kw_ITEM, itemName);
    packet_.AddParam(kw_HAS, value);
}

void RcCmd_CFG_SET_ITEM::docallback_(GWCmdResult& result) {
    owner_->ACK_CFG_SET_ITEM(this, result);
}

bool RcCmd_CFG_SET_ITEM::HandleAck_OK(Packet& ack, GWCmdResult& result) {
    // SET must be at 3; the loop also starts at 3, so category is read from that same parameter.
    if (ack.GetParamTag(2) != kw_CONFIG || ack.GetParamTag(3) != kw_SET) return false;
    for (int i = 3; i <= ack.NumParams(); ++i) {
        std::string tag, v;
        ack.GetParam(i, &tag, &v);
        if (tag == kw_SET) {
            category = v;
        } else if (tag == kw_ITEM) {
            item = v;
        } else if (tag == kw_REBOOT) {
            // Any REBOOT value other than YES or NO is logged and leaves reboot at its earlier
            // value, false by default.
            if (v == val_YES) {
                reboot = true;
            } else if (v == val_NO) {
                reboot = false;
            } else {
                GWLogMsg(GWL_Warn, "RcCmd_CFG_SET_ITEM::HandleAck_OK - unexpected argument REBOOT %s",
                         v.c_str());
            }
        } else {
            GWLogMsg(GWL_Warn, "RcCmd_CFG_SET_ITEM::HandleAck_OK - unexpected Param %s", tag.c_str());
        }
    }
    // Any reply with CONFIG and SET at 2 and 3 reaches the owner, whatever its other parameters
    // held.
    docallback_(result);
    return true;
}

CompCmd_CFG_LIST_HEADING::CompCmd_CFG_LIST_HEADING(GatewayBase* gateway, const std::string& destName,
                                                   const std::string& name)
    : dest(destName), reqListName(name), gateway_(gateway) {}

void CompCmd_CFG_LIST_HEADING::send_page(int fromPos) {
    // Each page is a new command with FOR 0 that takes its own counted reference on this
    // composite; fromPos is 1-based.
    gateway_->getCmdGateway()->SendPkt(new RcCmd_CFG_LIST_HEADING(this, dest, reqListName, fromPos, 0));
}

void CompCmd_CFG_LIST_HEADING::ack_CFG_LIST_HEADING(RcCmd_CFG_LIST_HEADING* page, GWCmdResult& result) {
    listName = page->listName;
    // A good page of 0 rows without EOF would ask for the same position forever: it ends the list.
    if (!page->eof && result.code == GWCmdResult::OK && page->count > 0) {
        // For example, after a first page of 20 rows, offset becomes 20 and the next request asks
        // FROM 21.
        offset += page->count;
        send_page(offset + 1);
        return;
    }
    // Reached on EOF, on a non-OK result or on an empty page; the report carries every row
    // gathered so far with this page's result.
    gateway_->getConfigGateway()->ACK_CFG_LIST_HEADING(this, result);
}

CompCmd_CFG_READ_LIST::CompCmd_CFG_READ_LIST(GatewayBase* gateway, const std::string& destName,
                                             const std::string& cat, const std::string& name)
    : dest(destName), reqCategory(cat), reqListName(name), gateway_(gateway) {}

void CompCmd_CFG_READ_LIST::send_page(int fromPos) {
    gateway_->getCmdGateway()->SendPkt(
        new RcCmd_CFG_READ_LIST(this, dest, reqCategory, reqListName, fromPos, 0));
}

void CompCmd_CFG_READ_LIST::ack_CFG_READ_LIST(RcCmd_CFG_READ_LIST* page, GWCmdResult& result) {
    // The names are copied from every page, so the final report carries those of the last page.
    category = page->category;
    listName = page->listName;
    // Uses the same end rule as the heading composite: EOF, a non-OK result or a 0-row page stops
    // the paging.
    if (!page->eof && result.code == GWCmdResult::OK && page->count > 0) {
        offset += page->count;
        send_page(offset + 1);
        return;
    }
    gateway_->getConfigGateway()->ACK_CFG_READ_LIST(this, result);
}
