/*
 * fillPage measures the reply's fixed text once, then adds entries from the EntryWriter until the
 * next one would pass kRcReplyTextLimit. It then writes the count into FOR and adds EOF when the
 * page reaches the list's end. trackListPage builds a track listing's fixed params and an entry
 * lambda for fillPage.
 */
#include "RcPager.h"

#include <cassert>
#include <string>

#include "RcRequests.h"
#include "RcWire.h"

namespace orvosim {

size_t fillPage(SimPacket* reply, size_t forIndex, size_t first, size_t wanted, size_t total,
                const EntryWriter& entry) {
    assert(forIndex < reply->params.size());
    // For example, with total 10 and first 8, 3 entries are available. A first past total gives 0.
    size_t available = first > total ? 0 : total - first + 1;
    size_t limit = wanted < available ? wanted : available;
    reply->params[forIndex].value = "0";
    // The digits of FOR are added back per step as count + 1, since the count's width grows, for
    // example from 9 to 10.
    size_t fixed = rcTextLength(*reply) - 1;  // without the digit of FOR 0
    std::vector<SimParam> entries;
    size_t entriesLength = 0;
    size_t count = 0;
    // Invariant: entries holds the params of positions first .. first + count - 1, and the page with
    // those entries (and EOF when they end the list) fits the limit.
    while (count < limit) {
        std::vector<SimParam> next = entry(first + count);
        size_t nextLength = 0;
        // Each param costs 2 bytes plus its tag and escaped value.
        for (const SimParam& p : next) nextLength += 2 + p.tag.size() + rcEscape(p.value).size();
        bool last = first + count == total;
        size_t length =
            fixed + std::to_string(count + 1).size() + entriesLength + nextLength + (last ? 5 : 0);
        if (length > kRcReplyTextLimit) break;
        entries.insert(entries.end(), next.begin(), next.end());
        entriesLength += nextLength;
        ++count;
    }
    // When nothing fits, the reply keeps FOR 0 and gets no entries and no EOF.
    if (count == 0 && limit > 0) return 0;
    reply->params[forIndex].value = std::to_string(count);
    reply->params.insert(reply->params.end(), entries.begin(), entries.end());
    // This also holds when first is past total, so an empty page past the end still ends with EOF.
    if (first + count > total) reply->add("EOF");
    assert(rcTextLength(*reply) <= kRcReplyTextLimit || count == 0);
    return count;
}

SimPacket trackListPage(const SimPacket& request, const char* kind, uint32_t id,
                        const std::vector<SimTrack>& tracks, uint32_t from, uint32_t wanted, bool markNone) {
    SimPacket reply = makeAck(request, "OK");
    reply.add("SEARCH")
        .add(kind)
        .add("ID", std::to_string(id))
        .add("TRACK")
        .add("FROM", std::to_string(from))
        .add("FOR");
    if (markNone) reply.add("NONE");
    auto entry = [&](size_t position) {
        // Positions are 1-based, hence position - 1.
        const SimTrack& t = tracks[position - 1];
        std::vector<SimParam> params{
            {"AT", std::to_string(position)}, {"ID", std::to_string(t.id)}, {"NAME", t.name}};
        if (markNone && !t.hasMedia) params.push_back({"NONE", ""});
        return params;
    };
    // A from past the end, or an empty track list, yields the empty EOF page rather than this
    // error.
    if (fillPage(&reply, 6, from, wanted, tracks.size(), entry) == 0 && from <= tracks.size())
        return makeError(request, kErrTooLong, "Entry too long");
    return reply;
}

}  // namespace orvosim
