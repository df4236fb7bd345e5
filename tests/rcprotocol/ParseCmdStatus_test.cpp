/*
 * Exercises the STATUS parser through CheckParseTable in two groups: plain status queries and
 * UPDATE switch settings. Each row gives the parameter text and either the expected DoStatus call
 * with its four integers or "refused".
 */
#include <gtest/gtest.h>

#include "ParseCmd.h"
#include "RecordingHandler.h"

namespace {

// Most queries take no value and no second tag. TRACK allows one more tag, PLAY adds FLAG or LEVEL
// without values, and ONLINE and COMPR may carry an ID. CD needs a number within int range, so
// 2147483648 is refused. CD TRACK AT needs a value of at least 1 and a tag after it. With FROM 3
// TO 5 the last field is 1283, which equals 5*256+3; FROM 256 is refused, and TO may not be below
// FROM.
TEST(ParseCmdStatus, Items) {
    CheckParseTable("STATUS", {
                                  {"mode", "<MODE>", "DoStatus 0 0 0 0"},
                                  {"pos", "<POS>", "DoStatus 3 0 0 0"},
                                  {"drives", "<DRIVES>", "DoStatus 6 0 0 0"},
                                  {"source", "<SOURCE>", "DoStatus 13 0 0 0"},
                                  {"mode value", "<MODE>x", "refused"},
                                  {"mode two", "<MODE><X>", "refused"},
                                  {"play", "<PLAY>", "DoStatus 1 0 0 0"},
                                  {"play flag", "<PLAY><FLAG>", "DoStatus 257 0 0 0"},
                                  {"play level", "<PLAY><LEVEL>", "DoStatus 513 0 0 0"},
                                  {"play level value", "<PLAY><LEVEL>1", "refused"},
                                  {"track", "<TRACK>", "DoStatus 2 0 0 0"},
                                  {"track any", "<TRACK><ANY>thing", "DoStatus 2 0 983041 0"},
                                  {"track three", "<TRACK><A><B>", "refused"},
                                  {"online", "<ONLINE>", "DoStatus 5 0 0 0"},
                                  {"online id", "<ONLINE><ID>4<X>", "DoStatus 261 0 0 4"},
                                  {"cd", "<CD>2", "DoStatus 8 0 2 0"},
                                  {"cd too big", "<CD>2147483648", "refused"},
                                  {"cd media", "<CD>2<MEDIA>x", "DoStatus 264 0 2 0"},
                                  {"cd media more", "<CD>2<MEDIA><X>", "DoStatus 264 0 2 2147483647"},
                                  {"cd track at", "<CD>2<TRACK><AT>7<X>", "DoStatus 520 0 2 7"},
                                  {"cd track at last", "<CD>2<TRACK><AT>7", "refused"},
                                  {"cd track at zero", "<CD>2<TRACK><AT>0<X>", "refused"},
                                  {"cd track range", "<CD>2<TRACK><FROM>3<TO>5", "DoStatus 520 0 2 1283"},
                                  {"cd track to below", "<CD>2<TRACK><FROM>3<TO>2", "refused"},
                                  {"cd track plain", "<CD>2<TRACK>", "DoStatus 520 0 2 1"},
                                  {"cd track from 256", "<CD>2<TRACK><FROM>256", "refused"},
                                  {"cd record", "<CD>2<RECORD><X>", "DoStatus 776 0 2 0"},
                                  {"cd other", "<CD>2<TRAY>", "refused"},
                                  {"cd empty tag", "<CD>2<>", "refused"},
                                  {"free", "<FREE>", "DoStatus 9 0 0 0"},
                                  {"free compr", "<FREE><COMPR><ID>3", "DoStatus 265 0 0 3"},
                                  {"free compr more", "<FREE><COMPR><ID>3<X>", "refused"},
                                  {"compr", "<COMPR>mp3", "DoStatus 10 0 0 0"},
                                  {"compr empty", "<COMPR>", "refused"},
                                  {"compr id", "<COMPR><ID>4", "DoStatus 266 0 0 4"},
                                  {"lookup", "<LOOKUP>", "DoStatus 11 0 0 0"},
                                  {"lookup service", "<LOOKUP><SERVICE>", "DoStatus 267 0 0 0"},
                                  {"lookup id", "<LOOKUP><ID>8", "DoStatus 523 0 0 8"},
                                  {"unknown", "<VOLUME>", "refused"},
                                  {"none", "", "refused"},
                              });
}

// An ON switch shows up in both the second and third fields, while an OFF one appears only in the
// third. For example, MODE OFF gives 0 4, TRACK ON with MODE ON gives 6 6, and EVERY 0 keeps only
// the third field's bit. CD 1 is accepted before SET, and an empty CD is accepted before RECORD,
// TRAY and MEDIA. TRAY and MEDIA cannot be combined, TRACKDB items must be known names, and an
// unknown PLAY subtag parses but sets nothing.
TEST(ParseCmdStatus, UpdateSwitches) {
    CheckParseTable(
        "STATUS",
        {
            {"cd set", "<UPDATE><CD>1<SET>ON", "DoStatus 4 65536 65536 0"},
            {"cd2 set", "<UPDATE><CD>2<SET>ON", "refused"},
            {"cd empty set", "<UPDATE><CD><SET>ON", "refused"},
            {"record every", "<UPDATE><CD><RECORD>ON<EVERY>30", "DoStatus 4 384 384 30"},
            {"record every 0", "<UPDATE><CD><RECORD>ON<EVERY>0", "DoStatus 4 128 384 0"},
            {"record off", "<UPDATE><CD>1<RECORD>OFF", "DoStatus 4 0 128 0"},
            {"record empty every", "<UPDATE><CD><RECORD><EVERY>5", "DoStatus 4 256 256 5"},
            {"record empty alone", "<UPDATE><CD><RECORD>", "refused"},
            {"record five", "<UPDATE><CD><RECORD>ON<EVERY>1<X>", "refused"},
            {"tray", "<UPDATE><CD><TRAY>ON", "DoStatus 4 32 32 0"},
            {"media off", "<UPDATE><CD>1<MEDIA>OFF", "DoStatus 4 0 64 0"},
            {"tray and media", "<UPDATE><CD><TRAY>ON<MEDIA>ON", "refused"},
            {"online", "<UPDATE><ONLINE>ON", "DoStatus 4 8 8 0"},
            {"online bad", "<UPDATE><ONLINE>YES", "refused"},
            {"trackdb", "<UPDATE><TRACKDB>ON", "DoStatus 4 1572880 524304 0"},
            {"trackdb items", "<UPDATE><TRACKDB>OFF<ITEM>Text<ITEM>CoverArt", "DoStatus 4 0 1048592 0"},
            {"trackdb bad item", "<UPDATE><TRACKDB>ON<ITEM>Lyrics", "refused"},
            {"every", "<UPDATE><EVERY>5<TRACK>ON<MODE>OFF", "DoStatus 4 3 7 5"},
            {"every 0", "<UPDATE><EVERY>0", "DoStatus 4 0 1 0"},
            {"every too big", "<UPDATE><EVERY>2147483648", "refused"},
            {"track mode", "<UPDATE><TRACK>ON<MODE>ON", "DoStatus 4 6 6 0"},
            {"mode", "<UPDATE><MODE>OFF", "DoStatus 4 0 4 0"},
            {"mode more", "<UPDATE><MODE>OFF<X>", "refused"},
            {"play flag", "<UPDATE><PLAY><FLAG>ON", "DoStatus 4 512 512 0"},
            {"play level", "<UPDATE><PLAY><LEVEL>OFF", "DoStatus 4 0 131072 0"},
            {"play unknown", "<UPDATE><PLAY><WHAT>x<Y>", "DoStatus 4 0 0 0"},
            {"play alone", "<UPDATE><PLAY>", "refused"},
            {"lookup service", "<UPDATE><LOOKUP><SERVICE>ON", "DoStatus 4 262144 262144 0"},
            {"lookup", "<UPDATE><LOOKUP>ON", "DoStatus 4 1024 1024 0"},
            {"lookup num", "<UPDATE><LOOKUP>ON<NUM>x", "DoStatus 4 2097152 2097152 0"},
            {"underrun", "<UPDATE><UNDERRUN>ON", "DoStatus 4 2048 2048 0"},
            {"playlistdb", "<UPDATE><PLAYLISTDB>ON", "DoStatus 4 4096 4096 0"},
            {"cache", "<UPDATE><CACHE><CLOSE>ON", "DoStatus 4 8192 8192 0"},
            {"config", "<UPDATE><CONFIG>ON", "DoStatus 4 16384 16384 0"},
            {"source", "<UPDATE><SOURCE>OFF", "DoStatus 4 0 32768 0"},
            {"update value", "<UPDATE>1<MODE>ON", "refused"},
            {"update alone", "<UPDATE>", "refused"},
            {"update unknown", "<UPDATE><POWER>ON", "refused"},
        });
}

}  // namespace
