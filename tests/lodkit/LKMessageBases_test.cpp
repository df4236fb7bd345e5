/*
 * Checks that, after InitMessageBases, each component formats its messages from its own entries of
 * the shared message table. Exception classes are built with a code and their inserts, and their
 * text is read back through GetMessage. Driver and engine messages have no exception object, so
 * Driver formats a code against one of the CMessageBases bases. Each row holds its formatting in a
 * lambda, so the loop builds every message after the bases are set and under that row's trace.
 */
#include "program/LKMessageBases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backupset/CBackupXMLException.h"
#include "backupset/COrvoEncryptException.h"
#include "commands/CLKCleanerException.h"
#include "connection/CBrowserException.h"
#include "connection/CCDRecorderException.h"
#include "connection/CGatewayConnectionException.h"
#include "connection/CGatewaySocketException.h"
#include "connection/CTransactionException.h"
#include "engines/CLKExporterException.h"
#include "engines/CLKImporterException.h"
#include "engines/CLKMultiExporterException.h"
#include "media/CFileMediaException.h"
#include "messages/CLKResString.h"
#include "messages/CMessageBases.h"
#include "output/CLogException.h"

namespace {

// Message code of a driver or engine, formatted from its base with inserts.
std::string Driver(const int& base, int code, const CResArgs& args = {"x", 1, 2}) {
    // The resource string is built from the component's base, and FormatV writes into out the text
    // of the code relative to that base, with the inserts filled in. With the default inserts
    // {"x", 1, 2}, the first insert appears as "x" in the expected text, as in "Importer:
    // Connecting to Orvo Server : IP - x.".
    CLKResString res(base);
    std::string out;
    res.FormatV(out, code, args);
    return out;
}

// One message to check, with the component and code it comes from as its name, so a failing row
// can be found in the trace.
struct BaseRow {
    const char* component;
    // Deferred, so the message is only built when the loop calls it, after InitMessageBases has
    // run.
    std::function<std::string()> format;
    const char* expected;
};

// Every component's base maps its codes onto its own range of the table: a low and a high code of
// each component give entries at both ends of its range.
TEST(CMessageBasesTest, EveryComponentFormatsFromItsOwnEntries) {
    // Sets the bases every row depends on. It runs before the table is built so that no lambda can
    // format against bases that have not been set.
    InitMessageBases();
    const BaseRow rows[] = {
        {"CFileMediaException 1", [] { return CFileMediaException(1, false).GetMessage(); },
         "Media Stream Error: Failed to get media size as no file name was specified."},
        {"CFileMediaException 7", [] { return CFileMediaException(7, false, "d").GetMessage(); },
         "Media Stream Error: Failed to create folder 'd' for media."},
        {"CGatewaySocketException 1",
         [] { return CGatewaySocketException(1, false, "h", 6789).GetMessage(); },
         "Connection Error: Failed to connect to h:6789 due to WSA Error."},
        {"CGatewaySocketException 2",
         [] { return CGatewaySocketException(2, false, "h", 6789).GetMessage(); },
         "Connection Error: Failed to connect to h:6789 as socket already open."},
        {"CTransactionException 3", [] { return CTransactionException(3, "e").GetMessage(); },
         "The transaction failed with the following error : e"},
        {"CBrowserException 1", [] { return CBrowserException(1).GetMessage(); },
         "Orvo Server Error: Failed to get album list."},
        {"CBrowserException 14", [] { return CBrowserException(14, "p").GetMessage(); },
         "Orvo Server Error: Failed to get playlist tracks for 'p'."},
        {"CLKImporter 1", [] { return Driver(CMessageBases::importer, 1); },
         "Importer: Connecting to Orvo Server : IP - x."},
        {"CLKImporter 22", [] { return Driver(CMessageBases::importer, 22); },
         "Importer: Getting tracks data for playlist x"},
        {"CLKImporterException 6", [] { return CLKImporterException(6).GetMessage(); },
         "Importer Error: Failed to retrieve playlist info."},
        {"CLKExporter 1", [] { return Driver(CMessageBases::exporter, 1); },
         "Exporter: Connecting to Orvo Server : IP - x."},
        {"CLKExporter 24", [] { return Driver(CMessageBases::exporter, 24); },
         "Exporter: Retrying removal of tracks with no media."},
        {"CLKMultiExporter 1", [] { return Driver(CMessageBases::multiExporter, 1); },
         "Multi Exporter: Connecting to destinations."},
        {"CLKMultiExporter 8", [] { return Driver(CMessageBases::multiExporter, 8); },
         "Multi Exporter: Filtering Albums"},
        {"CGatewayConnectionException 1", [] { return CGatewayConnectionException(1).GetMessage(); },
         "Gateway Error: Failed to connect to server."},
        {"CGatewayConnectionException 5", [] { return CGatewayConnectionException(5, 20).GetMessage(); },
         "Gateway Error: The command request timed out after 20 seconds."},
        {"CLKCleanerException 1", [] { return CLKCleanerException(1).GetMessage(); },
         "Cleaner Error: Cleaning has been aborted."},
        {"CLKCleaner 1", [] { return Driver(CMessageBases::cleaner, 1); },
         "Cleaner: Orvo Server Clean Utility has started."},
        {"CLKCleaner 9", [] { return Driver(CMessageBases::cleaner, 9); },
         "Cleaner: Failed to connect to x."},
        {"CLKCloner 1", [] { return Driver(CMessageBases::cloner, 1); },
         "Cloner: Orvo Server Clone Utility Starting."},
        {"CLKCloner 8", [] { return Driver(CMessageBases::cloner, 8); },
         "Cloner Error: The folder 'x' does not exist and could not be created."},
        {"CLKVerifier 1", [] { return Driver(CMessageBases::verifier, 1); },
         "Verifier: Orvo Server Verify Utility Starting."},
        {"CLKVerifier 6",
         [] {
             // Verifier code 6 takes two text inserts, album then drive, giving "Album x does not
             // exist on b."
             return Driver(CMessageBases::verifier, 6, {"x", "b"});
         },
         "Verifier: Album x does not exist on b."},
        {"CLKExporterException 1", [] { return CLKExporterException(1).GetMessage(); },
         "Exporter Error: Export has been aborted."},
        {"CLKExporterException 3", [] { return CLKExporterException(3, "a").GetMessage(); },
         "Exporter Error: Failed to export album a."},
        {"CBackupXMLException 1", [] { return CBackupXMLException(1).GetMessage(); },
         "BackupXML: Failed to initialize the backup XML document."},
        {"CBackupXMLException 10", [] { return CBackupXMLException(10, "f").GetMessage(); },
         "BackupXML: Failed to read XML file f."},
        {"CLKMultiExporterException 1", [] { return CLKMultiExporterException(1).GetMessage(); },
         "Multi Exporter Error: Multiple export has been aborted."},
        {"CLKMultiExporterException 2", [] { return CLKMultiExporterException(2).GetMessage(); },
         "Multi Exporter Error: All destinations have failed to be connected to."},
        {"CLKBackup 1", [] { return Driver(CMessageBases::backup, 1); }, "Backup: Starting backup for x."},
        {"CLKBackup 9", [] { return Driver(CMessageBases::backup, 9); },
         "Backup: The following folders were used during backup.x"},
        {"CLKRestore 1", [] { return Driver(CMessageBases::restore, 1); },
         "Restore: Starting restore using x."},
        {"CLKRestore 10",
         [] {
             // Restore code 10 takes a number and then two texts, and its message spans two lines
             // joined by CRLF inside the one entry.
             return Driver(CMessageBases::restore, 10, {3, "t", "f"});
         },
         "Restore Error: Track 3 - t could not be restored.\r\nThe backup file f is missing."},
        {"COrvoEncryptException 1", [] { return COrvoEncryptException(1, false).GetMessage(); },
         "Encrypt Error: Failed to initialize the Encryption API."},
        {"COrvoEncryptException 16", [] { return COrvoEncryptException(16, false).GetMessage(); },
         "Encrypt Error: Failed to get the file size."},
        {"CCDRecorderException 1", [] { return CCDRecorderException(1).GetMessage(); }, ""},
    };
    // A row that fails names its component and code through SCOPED_TRACE, and the remaining rows
    // still run because the check is EXPECT rather than ASSERT.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.component);
        EXPECT_EQ(row.format(), row.expected);
    }
}

}  // namespace
