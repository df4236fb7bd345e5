/*
 * Tests fillPage, which appends numbered entries to a reply packet that already has its header.
 * The call passes the header's FOR index (6), the first entry number, the count wanted, the total
 * and an entry generator. fillPage writes the number of entries added into FOR, stops at the count
 * wanted or before the text would pass kRcReplyTextLimit, and appends EOF once the page reaches
 * past the total. Entries begin at params[7].
 */
#include "RcPager.h"

#include <gtest/gtest.h>

#include "RcWire.h"

namespace {

using namespace orvosim;

// The header ends with FOR at index 6, the slot that fillPage fills with the entry count.
SimPacket base() {
    SimPacket p;
    p.source = "server";
    p.dest = "GatewayConnection";
    p.inSeq = 'A';
    p.cmd = "ACK";
    p.add("OK").add("SEARCH").add("CACHE").add("LIST").add("MARKER", "m1").add("FROM", "1").add("FOR");
    return p;
}

std::vector<SimParam> entry(size_t position) {
    // Every other name is made of bytes that escape to four characters each.
    std::string name = position % 2 ? std::string(60, 'n') : std::string(60, '\xE9');
    return {{"AT", std::to_string(position)}, {"NAME", name}, {"ID", std::to_string(position)}};
}

// Asking for 1000 entries per page means only the text limit ends each page. Pages continue until
// EOF, and the entries must end exactly at 51, which is total plus one.
TEST(RcPager, PagesFitTheReceiverAndEndWithEof) {
    const size_t total = 50;
    size_t from = 1, pages = 0;
    while (true) {
        SimPacket page = base();
        size_t n = fillPage(&page, 6, from, 1000, total, entry);
        ++pages;
        EXPECT_LE(rcTextLength(page), kRcReplyTextLimit);
        EXPECT_EQ(page.params[6].value, std::to_string(n));
        bool eof = page.params.back().tag == "EOF";
        EXPECT_EQ(eof, from + n > total);
        from += n;
        if (eof || n == 0) break;
    }
    EXPECT_EQ(from, total + 1);
    EXPECT_GT(pages, 3u);
}

TEST(RcPager, StopsAtTheCountWanted) {
    SimPacket page = base();
    EXPECT_EQ(fillPage(&page, 6, 2, 2, 50, entry), 2u);
    EXPECT_NE(page.params.back().tag, "EOF");
    EXPECT_EQ(page.params[7].value, "2");  // the first entry's AT
}

TEST(RcPager, PastTheEndGivesAnEmptyLastPage) {
    SimPacket page = base();
    EXPECT_EQ(fillPage(&page, 6, 51, 10, 50, entry), 0u);
    EXPECT_EQ(page.params[6].value, "0");
    EXPECT_EQ(page.params.back().tag, "EOF");
}

// The header is left unchanged: the page gets no entry and no EOF.
TEST(RcPager, RefusesAnEntryThatCannotFitAlone) {
    SimPacket page = base();
    size_t before = page.params.size();
    auto huge = [](size_t) { return std::vector<SimParam>{{"NAME", std::string(400, '\xE9')}}; };
    EXPECT_EQ(fillPage(&page, 6, 1, 10, 5, huge), 0u);
    EXPECT_EQ(page.params.size(), before);
}

}  // namespace
