/*
 * Tests message formatting in three layers. ReplaceInserts puts numbered, optionally typed
 * arguments into a format string. CLKResString maps a component base plus code to a string-table
 * entry, formats it, and falls back to fixed error texts when the entry or inserts are unusable.
 * An insert that holds a reason is laid out on indented lines below the message. LoadResString
 * returns the stored table texts unchanged.
 */
#include "messages/CResString.h"

#include <gtest/gtest.h>

#include "backupset/CBackupXMLException.h"
#include "connection/CBrowserException.h"
#include "messages/CLKResString.h"
#include "messages/CMessageBases.h"
#include "messages/LKStringTable.h"
#include "program/LKMessageBases.h"

namespace {

// expected is compared only when ok is true, because a failed replacement leaves out unchecked.
struct InsertRow {
    const char* name;
    const char* text;
    CResArgs args;
    bool ok;
    const char* expected;
};

TEST(CResStringTest, ReplaceInsertsTable) {
    // Inserts are %n counted from 1, so order and reuse are free. An optional !d!, !u! or !s! type
    // must match the argument's kind, and !u! shows the low 32 bits, so -1 gives 4294967295. %%
    // yields one %, and a % not followed by an insert stays as it is. Inserted text is not scanned
    // again. A missing argument, a kind mismatch, an unknown type or an unclosed type makes the
    // call return false.
    const InsertRow rows[] = {
        {"plain text", "no inserts", {}, true, "no inserts"},
        {"text insert", "to %1.", {"10.0.0.1"}, true, "to 10.0.0.1."},
        {"any order",
         "Server %2 is the NOT same as Server %1.",
         {"a", "b"},
         true,
         "Server b is the NOT same as Server a."},
        {"signed", "Found %1!d! albums.", {-5}, true, "Found -5 albums."},
        {"unsigned", "id %2!u!.", {"x", 4000000000u}, true, "id 4000000000."},
        {"unsigned shows low 32 bits", "%1!u!", {-1}, true, "4294967295"},
        {"inserted text not expanded", "[%1]", {"%2 100%"}, true, "[%2 100%]"},
        {"insert used twice", "%1-%1", {"z"}, true, "z-z"},
        {"double percent", "50%% of %1", {"n"}, true, "50% of n"},
        {"lone percent kept", "5% off", {}, true, "5% off"},
        {"percent at end kept", "up 5%", {}, true, "up 5%"},
        {"missing argument", "%1 and %2", {"only one"}, false, ""},
        {"no arguments", "%1", {}, false, ""},
        {"text for a number", "%1!d!", {"seven"}, false, ""},
        {"number for a text", "%1", {7}, false, ""},
        {"unknown type", "%1!x!", {7}, false, ""},
        {"unclosed type", "%1!d", {7}, false, ""},
        {"explicit string type", "%1!s!", {"s"}, true, "s"},
        {"line breaks kept", "a.\r\n%1.", {"b"}, true, "a.\r\nb."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        bool ok = CResString::ReplaceInserts(row.text, row.args, out);
        EXPECT_EQ(ok, row.ok);
        if (row.ok) {
            EXPECT_EQ(out, row.expected);
        }
    }
}

class CResStringFormatTest : public ::testing::Test {
  protected:
    void SetUp() override { InitMessageBases(); }
};

TEST_F(CResStringFormatTest, CleanerCode2IsEntry132WithTheAddress) {
    CLKResString cleaner(CMessageBases::cleaner);
    std::string out;
    // Format returns false for this formatted text, while the zero-base test below gets true with
    // an empty text.
    EXPECT_FALSE(cleaner.Format(out, 2, "172.20.30.101"));
    EXPECT_EQ(out, "Cleaner: Conencting to 172.20.30.101.");
}

TEST_F(CResStringFormatTest, MissingEntryNamesTheId) {
    CLKResString backup(CMessageBases::backup);
    std::string out;
    // Backup code 20 resolves to id 219, which has no table entry (see UnusedIdsHaveNoEntry), so
    // the text names that id instead.
    backup.Format(out, 20);
    EXPECT_EQ(out, "Failed to format the error message. Could not load resource ID 219");
}

TEST_F(CResStringFormatTest, UnusableInsertsGiveTheFormatString) {
    CLKResString verifier(CMessageBases::verifier);
    std::string out;
    // The verifier entry needs %1 and %2 but gets one argument, so the insert step fails and out
    // shows a lead line followed by the raw format string.
    verifier.Format(out, 3, "only the source");
    EXPECT_EQ(out,
              "Failed to format the error message using the following format string\r\n"
              "Verifier: Server %1 is the same as Server %2.");
}

TEST_F(CResStringFormatTest, NumberedInsertsInAnyOrder) {
    CLKResString restore(CMessageBases::restore);
    std::string out;
    // "Abbey Road" is argument 1 but appears last, and 2 and 7 fill %2 and %3, so the number, not
    // the position, decides where each goes.
    restore.Format(out, 5, "Abbey Road", 2, 7);
    EXPECT_EQ(out, "Restore: Album 2 of 7 'Abbey Road'.");
}

// The insert that holds a reason goes on lines of its own below the message, indented, and the
// message's full stop after it is neither doubled nor left alone on a line.
TEST_F(CResStringFormatTest, AReasonInsertIsLaidOutAsAReason) {
    // From the rows below: a reason follows "\r\n\t", and the message's full stop goes after it
    // unless the reason already ends in one. An empty reason drops the separator and leaves the
    // full stop right after the message text. A reason "Error:\r\nrecv\r\nConnection reset by
    // peer" becomes "recv: Connection reset by peer."
    CLKResString cloner(CMessageBases::cloner), multi(CMessageBases::multiExporter),
        restore(CMessageBases::restore);
    auto format = [](const CResString& res, int code, const CResArgs& args) {
        std::string out;
        res.FormatV(out, code, args);
        return out;
    };
    // Built with an empty reason, so it has no reason line; a later row then uses this whole text
    // as a reason.
    const std::string created = CBrowserException(CBrowserCodes::kCreateAlbumFailed, "A", "").GetMessage();
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"a reason", format(cloner, 6, {"Exporter Error: Failed.\r\n\tWhy"}),
         "Cloner Error: Failed to clone the album.\r\n\tExporter Error: Failed.\r\n\tWhy."},
        {"a reason that ends in a full stop", format(cloner, 6, {"Simulated failure."}),
         "Cloner Error: Failed to clone the album.\r\n\tSimulated failure."},
        {"no reason", format(cloner, 6, {""}), "Cloner Error: Failed to clone the album."},
        {"an inner message whose reason was empty", created,
         "Orvo Server Error: Failed to create album 'A'."},
        {"that message as a reason", format(cloner, 6, {created}),
         "Cloner Error: Failed to clone the album.\r\n\tOrvo Server Error: Failed to create album 'A'."},
        {"the player library's failure",
         CBrowserException(CBrowserCodes::kAddTrackFailed, "T", "A",
                           "Error:\r\nrecv\r\nConnection reset by peer")
             .GetMessage(),
         "Orvo Server Error: Failed to add track 'T' on album 'A'.\r\n\trecv: Connection reset by peer."},
        {"a reason in a message that puts no full stop after it", format(multi, 5, {"d", "Why"}),
         "Multi Exporter: Failed to export album to 'd'.\r\n\tWhy."},
        {"none there", format(multi, 5, {"d", ""}), "Multi Exporter: Failed to export album to 'd'."},
        {"a reason on the message's own line", format(restore, 4, {"A", "Exporter Error: Failed."}),
         "Restore Error: Failed to restore album 'A'.\r\n\tExporter Error: Failed."},
        {"a link refused",
         CBackupXMLException(CBackupXMLCodes::kLoadXml, "F", "The file is a link").GetMessage(),
         "BackupXML: Failed to read XML file F.\r\n\tThe file is a link."},
        {"directly after the message's full stop",
         CBackupXMLException(CBackupXMLCodes::kCreateXml, "").GetMessage(),
         "BackupXML: Failed to create XML for albums."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected);
    }
}

TEST(CResStringUnsetTest, ZeroBaseFormatsNothing) {
    int unset = 0;
    // A zero base means no component table is set: Format returns true and clears out, so "stale"
    // does not survive.
    CLKResString component(unset);
    std::string out = "stale";
    EXPECT_TRUE(component.Format(out, 1, "x"));
    EXPECT_EQ(out, "");
}

TEST(LKStringTableTest, EntriesKeepTheirExactTexts) {
    // Texts must come back character for character, with spaces, line breaks and insert markers
    // exactly as stored.
    const std::pair<int, const char*> rows[] = {
        {3, "Media Stream Error: Failed to get media size as no file name was specified."},
        {53, "Importer: Failed to check standby mode. Assuming Orvo Server is running"},
        {60, "Completed "},
        {116, "Multi Exporter: Filtering Albums"},
        {138, "Cleaner: Failed to connect to %1.\r\n."},
        {174, "BackupXML: Failed to create XML for albums.%1."},
        {206,
         "Backup: The serial number used is shown below.\r\nPlease keep a note of this.\r\n It may be "
         "required for restore purposes.\r\n\r\n%1"},
        {253,
         "Restore Error: Not enough space on '%1'to decrypt the backup. A minimum space of %2!d! Kb "
         "required only %3!d! Kb free."},
        {315, "Encrypt Error: Failed to get the file size."},
    };
    for (const auto& [id, text] : rows) {
        SCOPED_TRACE(id);
        std::string out;
        EXPECT_TRUE(LoadResString(id, out));
        EXPECT_EQ(out, text);
    }
}

TEST(LKStringTableTest, UnusedIdsHaveNoEntry) {
    // For an id with no entry, LoadResString returns false and empties out; starting from "stale"
    // shows it is cleared.
    for (int id : {0, 1, 2, 12, 55, 192, 219, 254, 316}) {
        SCOPED_TRACE(id);
        std::string out = "stale";
        EXPECT_FALSE(LoadResString(id, out));
        EXPECT_EQ(out, "");
    }
}

}  // namespace
