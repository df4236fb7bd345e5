/*
 * Runs the PLAY, STOP, RECORD, ALTER, LOOKUP, PRESET and SELECT parsers through CheckParseTable,
 * one table per command word. Each row gives a label and the parameter text after the command. It
 * then gives either the handler call the parser must make, with its integer and quoted string
 * arguments, or "refused" when the text must be rejected. Each accepted form sits beside near
 * misses such as a missing value, an extra tag or tags out of order, so the tables pin down both
 * what the grammar accepts and where it stops.
 */
#include <gtest/gtest.h>

#include "ParseCmd.h"
#include "RecordingHandler.h"

namespace {

// Empty text is a valid PLAY with every argument 0. A FLAG must carry one or two switches, each ON
// or OFF; naming RANDOM twice still parses but gives 3 instead of 9. LEVEL and BALANCE take a
// signed number or REL plus a number, and tags after the recognised ones are not checked. RATIO
// must be nonzero with nothing after it. SKIP ABS takes an unsigned number, and an empty value
// reads as 0.
TEST(ParseCmdPlay, PLAY) {
    CheckParseTable("PLAY", {
                                {"none", "", "DoPlay 0 0 0"},
                                {"flag", "<FLAG><REPEAT>ON<RANDOM>OFF", "DoPlay 4 9 0"},
                                {"flag same twice", "<FLAG><RANDOM>ON<RANDOM>OFF", "DoPlay 4 3 0"},
                                {"flag alone", "<FLAG>", "refused"},
                                {"flag three", "<FLAG><RANDOM>ON<REPEAT>ON<RANDOM>ON", "refused"},
                                {"flag bad value", "<FLAG><RANDOM>YES", "refused"},
                                {"flag other tag", "<FLAG><LEVEL>ON", "refused"},
                                {"level", "<LEVEL>-5", "DoPlay 261 -5 0"},
                                {"balance rel mute", "<BALANCE><REL>3<MUTE>ON", "DoPlay 10245 0 3"},
                                {"level rel", "<LEVEL><REL>-2", "DoPlay 517 -2 0"},
                                {"all three", "<LEVEL>10<BALANCE>-1<MUTE>OFF", "DoPlay 5381 10 -1"},
                                {"mute toggle", "<MUTE><TOGGLE><ANY>x", "DoPlay 16389 0 0"},
                                {"rest unchecked", "<LEVEL>1<X>y", "DoPlay 261 1 0"},
                                {"level bad", "<LEVEL>x", "refused"},
                                {"level no rel", "<LEVEL><X>1", "refused"},
                                {"mute bad", "<MUTE>MAYBE", "refused"},
                                {"ratio", "<RATIO>2", "DoPlay 1 2 0"},
                                {"ratio zero", "<RATIO>0", "refused"},
                                {"ratio more", "<RATIO>2<X>", "refused"},
                                {"skip rel", "<SKIP><REL>-3", "DoPlay 2 -3 0"},
                                {"skip abs", "<SKIP><ABS>4", "DoPlay 3 4 0"},
                                {"skip abs empty", "<SKIP><ABS>", "DoPlay 3 0 0"},
                                {"skip abs signed", "<SKIP><ABS>-4", "refused"},
                                {"skip alone", "<SKIP>", "refused"},
                                {"unknown", "<FAST>", "refused"},
                            });
}

// With no AFTER clause STOP records 3 0. AFTER must name MEDIA, TRACK or PLAYLIST: TRACK needs a
// count of at least 1, PLAYLIST takes no value, and a third tag is refused.
TEST(ParseCmdPlay, STOP) {
    CheckParseTable("STOP", {
                                {"none", "", "DoStop 3 0"},
                                {"after media", "<AFTER><MEDIA>", "DoStop 1 1"},
                                {"after track n", "<AFTER><TRACK>4", "DoStop 0 4"},
                                {"after track zero", "<AFTER><TRACK>0", "refused"},
                                {"after playlist", "<AFTER><PLAYLIST>", "DoStop 2 0"},
                                {"after playlist n", "<AFTER><PLAYLIST>2", "refused"},
                                {"after alone", "<AFTER>", "refused"},
                                {"after three", "<AFTER><TRACK><X>", "refused"},
                            });
}

// Every RECORD starts with a nonempty CD value. ABORT and READ must follow it directly, with
// nothing after them. COMPR may come before a TRACK list or a FROM/TO range. A missing side of the
// range defaults to 1 for FROM and -1 for TO. FROM must be at least 1 and TO no lower than FROM,
// so FROM 6 TO 5 is refused.
TEST(ParseCmdPlay, RECORD) {
    CheckParseTable("RECORD", {
                                  {"cd alone", "<CD>1", "DoRecord 5 1 0 1 -1"},
                                  {"cd empty", "<CD>", "refused"},
                                  {"compression last", "<CD>1<COMPR>3", "DoRecord 5 1 3 1 -1"},
                                  {"abort", "<CD>2<ABORT>", "DoRecord 0 2 0 0 0"},
                                  {"read", "<CD>2<READ>", "DoRecord 3 2 0 0 0"},
                                  {"open value", "<CD>2<OPEN>x", "refused"},
                                  {"close not last", "<CD>2<CLOSE><X>", "refused"},
                                  {"compr then abort", "<CD>2<COMPR>1<ABORT>", "refused"},
                                  {"tracks", "<CD>1<COMPR>2<TRACK>3<TRACK>4", "DoRecord 4 1 2 0 0"},
                                  {"track then other", "<CD>1<TRACK>3<FROM>4", "refused"},
                                  {"range", "<CD>1<RANGE>", "refused"},
                                  {"toggle", "<CD>1<TOGGLE><X>", "DoRecord 6 1 0 0 0"},
                                  {"from to", "<CD>1<COMPR>2<FROM>3<TO>5", "DoRecord 5 1 2 3 5"},
                                  {"to only", "<CD>1<TO>5", "DoRecord 5 1 0 1 5"},
                                  {"from only", "<CD>1<FROM>2", "DoRecord 5 1 0 2 -1"},
                                  {"to below from", "<CD>1<FROM>6<TO>5", "refused"},
                                  {"from zero", "<CD>1<FROM>0", "refused"},
                                  {"after to", "<CD>1<FROM>1<TO>2<X>", "refused"},
                                  {"other tag", "<CD>1<X>", "refused"},
                              });
}

// The target is TRACK, MEDIA, PLAYLIST or PRESET, then ID, then at least one change. Changes must
// come in the order NAME, ARTIST, GENRE, each with a nonempty value, and they are recorded as 1:,
// 2: and 4: pairs. TRACK allows no GENRE, PLAYLIST no ARTIST, and REPLACE is accepted only for
// PLAYLIST.
TEST(ParseCmdPlay, ALTER) {
    CheckParseTable(
        "ALTER", {
                     {"playlist replace", "<PLAYLIST><ID>3<NAME>x<REPLACE>", "DoAlter 2 3 1 1:'x'"},
                     {"media all", "<MEDIA><ID>3<NAME>n<ARTIST>a<GENRE>g", "DoAlter 1 3 0 1:'n' 2:'a' 4:'g'"},
                     {"track artist", "<TRACK><ID>3<ARTIST>a", "DoAlter 0 3 0 2:'a'"},
                     {"preset name", "<PRESET><ID>1<NAME>p", "DoAlter 3 1 0 1:'p'"},
                     {"track genre", "<TRACK><ID>3<GENRE>x", "refused"},
                     {"playlist artist", "<PLAYLIST><ID>3<ARTIST>x", "refused"},
                     {"media replace", "<MEDIA><ID>3<NAME>x<REPLACE>", "refused"},
                     {"out of order", "<MEDIA><ID>3<ARTIST>a<NAME>n", "refused"},
                     {"empty name", "<MEDIA><ID>3<NAME>", "refused"},
                     {"no change", "<PLAYLIST><ID>3<REPLACE>", "refused"},
                     {"no id", "<MEDIA><NAME>x", "refused"},
                     {"first value", "<MEDIA>1<ID>3<NAME>x", "refused"},
                 });
}

// MEDIA is the only target accepted, and its value is ignored. ABORT must be last, and LIST
// ignores what follows it. A single ITEM Text gives 1 in the last field, both CoverArt and Text
// give 3, the same as no ITEM at all, and naming Any outright is refused.
TEST(ParseCmdPlay, LOOKUP) {
    CheckParseTable("LOOKUP", {
                                  {"alone", "<MEDIA>anything", "DoLookup 0 0 0 3"},
                                  {"abort", "<MEDIA><ABORT>", "DoLookup 0 1 0 0"},
                                  {"abort not last", "<MEDIA><ABORT><X>", "refused"},
                                  {"list", "<MEDIA><LIST><ITEM><X>", "DoLookup 0 2 0 0"},
                                  {"id", "<MEDIA><ID>9", "DoLookup 0 0 9 3"},
                                  {"id full", "<MEDIA><ID>9<FULL><X>", "DoLookup 0 0 9 3"},
                                  {"items", "<MEDIA><ID>9<ITEM>CoverArt<ITEM>Text<X>", "DoLookup 0 0 9 3"},
                                  {"item text", "<MEDIA><ITEM>Text", "DoLookup 0 0 0 1"},
                                  {"item any", "<MEDIA><ITEM>Any", "refused"},
                                  {"other", "<MEDIA><ID>9<X>", "refused"},
                                  {"not media", "<TRACK>", "refused"},
                              });
}

// The first tag must be ID, and an unreadable ID value becomes 0 instead of being refused. SET
// needs a following tag: ARTIST and GENRE need a nonempty name, ID carries a number and LIBRARY
// none, and an unknown tag still parses with kind -1. Only NAME may come fourth, and a fifth tag
// is refused.
TEST(ParseCmdPlay, PRESET) {
    CheckParseTable("PRESET", {
                                  {"clear", "<ID>4<CLEAR><X>", "DoPreset 1 4 0 0 null 0 null"},
                                  {"bad id is zero", "<ID>x<CLEAR>", "DoPreset 1 0 0 0 null 0 null"},
                                  {"set artist named", "<ID>4<SET><ARTIST>Abba<NAME>mine",
                                   "DoPreset 0 4 1 0 'Abba' 1 'mine'"},
                                  {"set genre", "<ID>4<SET><GENRE>Pop", "DoPreset 0 4 2 0 'Pop' 0 null"},
                                  {"set id", "<ID>4<SET><ID>77<NAME>", "DoPreset 0 4 3 77 null 1 null"},
                                  {"set bad id", "<ID>4<SET><ID>z", "DoPreset 0 4 3 0 null 0 null"},
                                  {"set library", "<ID>4<SET><LIBRARY>", "DoPreset 0 4 0 0 null 0 null"},
                                  {"set unknown", "<ID>4<SET><OTHER>", "DoPreset 0 4 -1 0 null 0 null"},
                                  {"set artist empty", "<ID>4<SET><ARTIST>", "refused"},
                                  {"set alone", "<ID>4<SET>", "refused"},
                                  {"fourth not name", "<ID>4<SET><LIBRARY><X>", "refused"},
                                  {"fifth", "<ID>4<SET><LIBRARY><NAME>a<X>", "refused"},
                                  {"one", "<ID>4", "refused"},
                                  {"first not id", "<SET><ID>4", "refused"},
                              });
}

// SOURCE accepts NONE, CD or TRACKDB. For anything but NONE it needs INFO straight after, and it
// may go on to TRACK NUM and PLAY. ID and SPLIST ID choose a list, while DPLIST ID is refused.
// TRACK NUM must be at least 1, whereas MEDIA NUM 0 is accepted. WRAP goes only with SKIP. Empty
// text or an unknown first tag is refused.
TEST(ParseCmdPlay, SELECT) {
    CheckParseTable(
        "SELECT",
        {
            {"source none", "<SOURCE>NONE", "DoSelect 0 '' 2 2 1 2 1 0 0 0 0"},
            {"source none info", "<SOURCE>NONE<INFO><X>", "DoSelect 0 '' 2 2 1 2 1 0 0 0 0"},
            {"source none other", "<SOURCE>NONE<X>", "refused"},
            {"source bad", "<SOURCE>DVD<INFO>", "refused"},
            {"source cd", "<SOURCE>CD<INFO>disc<TRACK><NUM>4<PLAY>", "DoSelect 2 'disc' 2 2 1 2 4 1 768 4 0"},
            {"source cd no track num", "<SOURCE>CD<INFO><TRACK><X>", "refused"},
            {"source trackdb id", "<SOURCE>TRACKDB<INFO><MEDIA><ID>12<TRACK><NUM>3",
             "DoSelect 1 '' 2 2 1 2 3 0 196867 3 12"},
            {"source needs info", "<SOURCE>CD<ID>1", "refused"},
            {"info reset", "<INFO><RESET>", "DoSelect 0 '' 0 0 0 0 0 0 0 0 0"},
            {"info toggle", "<INFO><TOGGLE>", "DoSelect 0 '' 0 0 0 0 0 0 0 2 0"},
            {"info bad", "<INFO><PLAY>", "refused"},
            {"id", "<ID>5", "DoSelect 3 '' 2 2 1 2 1 0 3 0 5"},
            {"id play", "<ID>5<X><PLAY>", "DoSelect 3 '' 2 2 1 2 1 1 515 0 5"},
            {"id no track", "<ID>5<TRACK><NUM>2", "DoSelect 3 '' 2 2 1 2 1 0 3 0 5"},
            {"splist id track", "<SPLIST><ID>8<TRACK><NUM>2", "DoSelect 3 '' 2 2 1 2 2 0 131331 2 8"},
            {"dplist id", "<DPLIST><ID>8", "refused"},
            {"track num", "<TRACK><NUM>3<ALPHA><PLAY>", "DoSelect 3 '' 0 0 0 0 0 0 513 33 3"},
            {"track num zero", "<TRACK><NUM>0", "refused"},
            {"media num zero", "<MEDIA><INFO><NUM>0", "DoSelect 3 '' 0 0 0 0 0 0 2 17 0"},
            {"track skip", "<TRACK><SKIP>-2<WRAP>", "DoSelect 3 '' 0 0 0 0 0 0 1 64 -2"},
            {"track num wrap", "<TRACK><NUM>3<WRAP>", "refused"},
            {"track info only", "<TRACK><INFO>", "refused"},
            {"preset skip", "<PRESET><SKIP><X><PLAY>", "DoSelect 3 '' 0 0 0 0 0 1 516 0 1"},
            {"splist no skip", "<SPLIST><X>", "refused"},
            {"unknown", "<X>", "refused"},
            {"none", "", "refused"},
        });
}

}  // namespace
