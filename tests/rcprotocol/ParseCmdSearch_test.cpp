/*
 * Feeds the SEARCH parser through CheckParseTable in four groups: entry lookups, COUNT and LIST
 * queries, JOIN/COMMIT/DELETE, and the CACHE subcommands. Each row gives the parameter text and
 * either the expected DoSearch call, with its integer and quoted string arguments, or "refused".
 * Accepted forms sit next to near misses such as a missing value, an empty string, a zero where 1
 * is the minimum, or an extra trailing tag.
 */
#include <gtest/gtest.h>

#include "ParseCmd.h"
#include "RecordingHandler.h"

namespace {

// TRACK, MEDIA and PLAYLIST need an ID, and an empty ID reads as 0. On TRACK a third tag is FULL
// or any other name, and that other name takes no value. MEDIA and PLAYLIST may page tracks with
// FROM and FOR, optionally closed by NONE. A FROM of 0 still parses but records -1 for both FROM
// and FOR. RENAME needs a nonempty TO, and INFO and RESET take no further tags.
TEST(ParseCmdSearch, Entries) {
    CheckParseTable(
        "SEARCH",
        {
            {"track", "<TRACK><ID>4", "DoSearch 0 0 4 null 0 null 0"},
            {"track empty id", "<TRACK><ID>", "DoSearch 0 0 0 null 0 null 0"},
            {"track full", "<TRACK><ID>4<FULL><X>y", "DoSearch 0 1 4 null 0 null 0"},
            {"track other", "<TRACK><ID>4<BRIEF><X>y", "DoSearch 0 2 4 null 0 null 0"},
            {"track other value", "<TRACK><ID>4<BRIEF>1", "refused"},
            {"track no id", "<TRACK>", "refused"},
            {"media page", "<MEDIA><ID>3<TRACK><FROM>2<FOR>10", "DoSearch 513 2 3 null 10 null 0"},
            {"playlist page none", "<PLAYLIST><ID>3<TRACK><FROM>2<FOR>10<NONE>",
             "DoSearch 770 2 3 null 10 null 0"},
            {"page then other", "<MEDIA><ID>3<TRACK><FROM>2<FOR>10<X>", "refused"},
            {"page none then more", "<MEDIA><ID>3<TRACK><FROM>2<FOR>10<NONE><X>", "refused"},
            {"media other", "<MEDIA><ID>3<TRACK><FROM>0<FOR>10", "DoSearch 1025 -1 3 null -1 null 0"},
            {"media info", "<MEDIA><ID>3", "DoSearch 1 0 3 null 0 null 0"},
            {"playlist info", "<PLAYLIST><ID>", "DoSearch 2 0 0 null 0 null 0"},
            {"info", "<INFO><ID>9", "DoSearch 10 0 9 null 0 null 0"},
            {"info three", "<INFO><ID>9<X>", "refused"},
            {"media alone", "<MEDIA>", "refused"},
            {"media value", "<MEDIA>1<ID>3", "refused"},
            {"categories", "<CATEGORIES><PLAYLISTDB>", "DoSearch 3 2 0 null 0 null 0"},
            {"categories value", "<CATEGORIES><TAG>1", "refused"},
            {"rename", "<RENAME><PLAYLIST>old<TO>new", "DoSearch 9 0 0 'old' 0 'new' 0"},
            {"rename empty", "<RENAME><PLAYLIST>old<TO>", "refused"},
            {"reset", "<RESET><TRACKDB>", "DoSearch 12 0 0 null 0 null 0"},
            {"reset more", "<RESET><TRACKDB><X>", "refused"},
            {"unknown", "<FIND>", "refused"},
            {"none", "", "refused"},
        });
}

// COUNT needs a database or a TAG of at least 1, then CAT. The modifiers after CAT come in a fixed
// order, each at most once: NOT only before LIKE, LIKE and MATCHING never together, CASE only
// after MATCHING, and RECYCLE never with SAVE. A LIKE pattern loses its trailing %, so 'ab%' is
// recorded as 'ab'. LIST needs TAG, an optional ORDERED, at least one CAT and an optional UNIQUE,
// then FROM and FOR. FROM must be at least 1 and below 16777216, which is 2^24.
TEST(ParseCmdSearch, CountAndList) {
    CheckParseTable(
        "SEARCH",
        {
            {"count", "<COUNT><TRACKDB><CAT>Artist", "DoSearch 4 1 0 'Artist' 0 null 0"},
            {"count none tag", "<COUNT>NONE<TAG>5<CAT>c<NOT><LIKE>ab%", "DoSearch 260 0 5 'c' 3 'ab' 0"},
            {"count tag zero", "<COUNT><TAG>0<CAT>c", "refused"},
            {"count matching case", "<COUNT><SPLISTDB><CAT>c<MATCHING>x<CASE><SAVE>",
             "DoSearch 4 3 0 'c' 44 'x' 0"},
            {"count not alone", "<COUNT><TRACKDB><CAT>c<NOT>", "refused"},
            {"count like matching", "<COUNT><TRACKDB><CAT>c<LIKE>a<MATCHING>b", "refused"},
            {"count case alone", "<COUNT><TRACKDB><CAT>c<LIKE>a<CASE>", "refused"},
            {"count recycle save", "<COUNT><TRACKDB><CAT>c<RECYCLE><SAVE>", "refused"},
            {"count out of order", "<COUNT><TRACKDB><CAT>c<LIKE>a<NOT>", "refused"},
            {"count twice", "<COUNT><TRACKDB><CAT>c<SAVE><SAVE>", "refused"},
            {"count unknown", "<COUNT><TRACKDB><CAT>c<FAST>", "refused"},
            {"count like empty", "<COUNT><TRACKDB><CAT>c<LIKE>", "refused"},
            {"count no cat", "<COUNT><TRACKDB><NAME>c", "refused"},
            {"count value", "<COUNT>ALL<TRACKDB><CAT>c", "refused"},
            {"count two", "<COUNT><TRACKDB>", "refused"},
            {"list", "<LIST><TAG>3<CAT>a<FROM>1<FOR>500<X>", "DoSearch 5 3 2130706433 null 0 null 0"},
            {"list ordered unique", "<LIST><TAG>3<ORDERED><CAT>a<CAT>b<UNIQUE><FROM>2<FOR>5",
             "DoSearch 5 3 83886082 null 3 null 0"},
            {"list ordered after cat", "<LIST><TAG>3<CAT>a<ORDERED><FROM>2<FOR>5", "refused"},
            {"list no cat", "<LIST><TAG>3<ORDERED><UNIQUE><FROM>2<FOR>5", "refused"},
            {"list from zero", "<LIST><TAG>3<CAT>a<FROM>0<FOR>5", "refused"},
            {"list from too big", "<LIST><TAG>3<CAT>a<FROM>16777216<FOR>5", "refused"},
            {"list four", "<LIST><TAG>3<CAT>a<FROM>1", "refused"},
        });
}

// JOIN takes a TAG followed by another TAG or DELETE. COMMIT alone or with IDs gives mode 3 and
// keeps the last ID, so ID 4 ID 6 records 6. PLAYLIST needs an ID before it, and REPLACE must be
// last. COMMIT TAG must name exactly one of DPLIST or SPLIST before NAME. An SPLIST with a value
// takes no NAME or REPLACE; without a value it needs a NAME. DELETE takes TAGs of at least 1, TAG
// ALL alone, or ENTRY with one TAG.
TEST(ParseCmdSearch, JoinCommitDelete) {
    CheckParseTable(
        "SEARCH",
        {
            {"join", "<JOIN><TAG>1<TAG>2", "DoSearch 6 0 0 null 0 null 0"},
            {"join delete", "<JOIN><TAG>1<DELETE><X>", "DoSearch 6 1 0 null 0 null 0"},
            {"join other", "<JOIN><TAG>1<X>", "refused"},
            {"join none", "<JOIN>", "refused"},
            {"commit", "<COMMIT>", "DoSearch 7 3 0 null 0 null 0"},
            {"commit ids", "<COMMIT><ID>4<ID>6", "DoSearch 7 3 6 null 0 null 0"},
            {"commit playlist", "<COMMIT><ID>4<PLAYLIST>2<REPLACE>", "DoSearch 7 1 2 null 32 null 0"},
            {"commit playlist no id", "<COMMIT><PLAYLIST>2", "refused"},
            {"commit name", "<COMMIT><NAME>mix", "DoSearch 7 2 0 'mix' 0 null 0"},
            {"commit ids name", "<COMMIT><ID>4<NAME>mix<REPLACE>", "DoSearch 7 2 4 'mix' 32 null 0"},
            {"commit replace not last", "<COMMIT><NAME>mix<REPLACE><X>", "refused"},
            {"commit tag dplist name", "<COMMIT><TAG>1<DPLIST><NAME>x", "DoSearch 7 0 1 'x' 10 null 0"},
            {"commit tag splist", "<COMMIT><TAG>1<SPLIST>9", "DoSearch 7 0 1 null 4 null 9"},
            {"commit tag splist name", "<COMMIT><TAG>1<SPLIST>9<NAME>x", "refused"},
            {"commit tag splist replace", "<COMMIT><TAG>1<SPLIST>9<REPLACE>", "refused"},
            {"commit tag both lists", "<COMMIT><TAG>1<DPLIST><SPLIST><NAME>x", "refused"},
            {"commit tag no list", "<COMMIT><TAG>1<NAME>x", "refused"},
            {"commit tag no name", "<COMMIT><TAG>1<NOW><SPLIST><DELETE>", "refused"},
            {"commit tag all", "<COMMIT><TAG>1<NOW><SPLIST><NAME>n<DELETE><REPLACE>",
             "DoSearch 7 0 1 'n' 61 null 0"},
            {"commit tag order", "<COMMIT><TAG>1<NAME>x<DPLIST>", "refused"},
            {"delete tags", "<DELETE><TAG>1<TAG>2", "DoSearch 8 0 0 null 0 null 0"},
            {"delete tag zero", "<DELETE><TAG>1<TAG>0", "refused"},
            {"delete all", "<DELETE><TAG><ALL>", "DoSearch 8 1 0 null 0 null 0"},
            {"delete all more", "<DELETE><TAG><ALL><X>", "refused"},
            {"delete entry", "<DELETE><ENTRY><TAG>5", "DoSearch 8 2 5 null 0 null 0"},
            {"delete entry all", "<DELETE><ENTRY><ALL>", "refused"},
            {"delete alone", "<DELETE>", "refused"},
        });
}

// CACHE must be followed by OPEN, LIST, FIND or CLOSE. OPEN accepts only certain names, taking
// GENREMEDIA and refusing ALBUM. LIST, FIND and CLOSE need a nonempty MARKER, and the value x is
// refused there. LIST AT needs one more tag, which is recorded as the string. FIND START takes
// exactly one of NEXT or PREV, and after FIND NAME a direction is accepted only together with
// START.
TEST(ParseCmdSearch, Cache) {
    CheckParseTable(
        "SEARCH",
        {
            {"open", "<CACHE><OPEN>GENREMEDIA<X>", "DoSearch 11 112 0 'GENREMEDIA' 7 null 0"},
            {"open bad", "<CACHE><OPEN>ALBUM", "refused"},
            {"list at", "<CACHE><LIST><MARKER>t1<AT>4<NEXT>", "DoSearch 11 1 4 't1' 2147483647 'NEXT' 0"},
            {"list page", "<CACHE><LIST><MARKER>m<FROM>2<FOR>3", "DoSearch 11 17 2 'm' 3 null 0"},
            {"list fixed", "<CACHE><LIST><MARKER>G<FIXED>", "DoSearch 11 119 0 'G' 0 null 0"},
            {"list at last", "<CACHE><LIST><MARKER>m<AT>4", "refused"},
            {"list more", "<CACHE><LIST><MARKER>m<FIXED><X>", "refused"},
            {"find id", "<CACHE><FIND><MARKER>album<ID>4", "DoSearch 11 40 4 'album' 2 null 0"},
            {"find id more", "<CACHE><FIND><MARKER>album<ID>4<X>", "refused"},
            {"find start", "<CACHE><FIND><MARKER>p<START>Ab<NEXT><FOR>", "DoSearch 11 57 1536 'p' 3 'Ab' 0"},
            {"find start both", "<CACHE><FIND><MARKER>p<START>Ab<PREV><NEXT>", "refused"},
            {"find name", "<CACHE><FIND><MARKER>r<NAME>Jazz", "DoSearch 11 90 0 'r' 5 'Jazz' 0"},
            {"find name start", "<CACHE><FIND><MARKER>r<NAME>Jazz<START>x<PREV>",
             "DoSearch 11 91 256 'r' 5 'Jazz' 0"},
            {"find name prev", "<CACHE><FIND><MARKER>r<NAME>Jazz<PREV>", "refused"},
            {"find three", "<CACHE><FIND><MARKER>r", "refused"},
            {"close", "<CACHE><CLOSE><MARKER>A", "DoSearch 11 99 0 'A' 6 null 0"},
            {"close more", "<CACHE><CLOSE><MARKER>A<X>", "refused"},
            {"marker x", "<CACHE><CLOSE><MARKER>x", "refused"},
            {"marker empty", "<CACHE><CLOSE><MARKER>", "refused"},
            {"cache alone", "<CACHE>", "refused"},
        });
}

}  // namespace
