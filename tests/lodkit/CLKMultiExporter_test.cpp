// The multi-destination exporter against several simulated servers: each album goes to the
// destinations that lack it, failing destinations are warnings, and the user's abort ends it all.
#include "engines/CLKMultiExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ExporterFixture.h"
#include "ReasonLayout.h"
#include "engines/CLKMultiExporterException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// Runs f and returns the code of the CLKMultiExporterException it throws, filling text with its
// message when asked.
int MultiCode(const std::function<void()>& f, std::string* text = nullptr) {
    return CodeOf<CLKMultiExporterException>(f, text);
}

class CLKMultiExporterTest : public ExporterTest {
  protected:
    EngineSink sink_;
    // The sink_ member is declared before exporter_, which is built with a reference to it.
    CLKMultiExporter exporter_{sink_};
};

TEST_F(CLKMultiExporterTest, EachAlbumGoesOnlyWhereItIsMissing) {
    const AlbumPlan shared{"Shared", "cd01"}, rare{"Rare", "cd02"}, common{"Common", "cd03"},
        plain{"Plain", ""};
    const SimLibrary source = libraryOf({shared, rare, common, plain});
    OpenSource(source);
    // The first destination holds every album, the second lacks Rare, and the third lacks Shared.
    const std::vector<std::string> addresses = {Destination(libraryOf({shared, rare, common, plain})),
                                                Destination(libraryOf({shared, common, plain})),
                                                Destination(libraryOf({rare, common, plain}))};
    exporter_.Connect(addresses);
    exporter_.SetNoDuplicates(true);  // reaches every exporter: "Plain" is held everywhere
    CAlbumList albums = SourceAlbums();
    // The list is reversed so that the expected order below shows that cloning goes by ascending
    // id, not list order.
    std::reverse(albums.begin(), albums.end());
    Clone(exporter_, albums);

    std::vector<std::string> cloned;
    for (const CAlbum& album : albums) cloned.push_back(album.GetTitle());
    // Common and Plain are held everywhere, so only Shared and Rare are cloned.
    EXPECT_EQ(cloned, (std::vector<std::string>{"Shared", "Rare"}));  // ascending id, not list order
    // This is the number of albums each destination creates: none for the first, and one each for
    // the others.
    const int created[] = {0, 1, 1};
    for (size_t d = 0; d < destinations_.size(); ++d) {
        SCOPED_TRACE(addresses[d]);
        // Every destination must end up holding exactly what the source holds.
        EXPECT_EQ(orvosim::compareLibraries(source, destinations_[d]->library()), std::vector<std::string>{});
        EXPECT_EQ(Count(*destinations_[d], "CreateAlbumRequest"), created[d]);
        // The export line is logged twice for each destination, once for each cloned album.
        EXPECT_EQ(sink_.Lines("I Multi Exporter: Exporting album to '" + addresses[d] + "'.").size(), 2u);
    }
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_LT(sink_.Find("I Multi Exporter: Connecting to destinations."),
              sink_.Find("I Multi Exporter: Filtering Albums"));
}

TEST_F(CLKMultiExporterTest, ADestinationThatDoesNotConnectIsAWarning) {
    // Two different refusing addresses let each warning be matched to its own destination.
    const std::string good = Destination(SimLibrary()), refusing = RefusingAddress(),
                      other = RefusingAddress();
    const struct {
        const char* name;
        std::vector<std::string> addresses;
        int code;
        std::vector<std::string> failed;
    } rows[] = {
        {"one of three", {good, refusing, Destination(SimLibrary())}, 0, {refusing}},
        {"all", {refusing, other}, 2, {refusing, other}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EngineSink sink;
        CLKMultiExporter exporter(sink);
        std::string text;
        // Code 0 is returned while at least one destination connects, and code 2 once all of them
        // fail.
        EXPECT_EQ(MultiCode([&] { exporter.Connect(row.addresses); }, &text), row.code);
        // Each warning names the destination, then why it failed: the exporter's failure.
        ASSERT_EQ(sink.warnings.size(), row.failed.size()) << ::testing::PrintToString(sink.warnings);
        for (size_t i = 0; i < row.failed.size(); ++i) {
            const std::string& a = row.failed[i];
            // Only the start of each warning is compared; the reason from the connection layer
            // that follows is not checked.
            EXPECT_EQ(sink.warnings[i].rfind("Multi Exporter: The destination " + a +
                                                 " has failed to connect.\r\n\tExporter Error: Failed to "
                                                 "connect to Orvo Server " +
                                                 a + ".\r\n\t",
                                             0),
                      0u)
                << sink.warnings[i];
        }
        if (row.code == 2) {
            EXPECT_EQ(text, "Multi Exporter Error: All destinations have failed to be connected to.");
            // With no destination connected there is nothing to filter, so the row ends here.
            continue;
        }
        CAlbumList albums;
        exporter.FilterAlbums(albums);
        // Filtering runs once per connected destination, so the count of its lines equals the
        // number of destinations that connected.
        EXPECT_EQ(sink.Lines("I Exporter: Filtering Albums.").size(),
                  row.addresses.size() - row.failed.size());
    }
}

TEST_F(CLKMultiExporterTest, AFailedExportIsAWarningAndTheNextDestinationFollows) {
    const SimLibrary source = libraryOf({{"Album", "cd01", "MM"}});
    OpenSource(source);
    const std::string failing =
        Destination(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::DropMidTransfer, 0, 1, 500}}));
    const std::string working = Destination(SimLibrary());
    exporter_.Connect({failing, working});
    CAlbumList albums = SourceAlbums();
    exporter_.FilterAlbums(albums);
    CAlbum album = Fetched("Album");
    const uint32_t sourceId = album.GetID();
    exporter_.ExportAlbum(album);
    // This removes the media files that Fetched left on disk.
    album.GetTracks().DeleteMedia();

    ASSERT_EQ(sink_.warnings.size(), 1u);
    EXPECT_EQ(
        sink_.warnings[0].rfind("Multi Exporter: Failed to export album to '" + failing +
                                    "'.\r\n\tExporter Error: Failed to export album Album.\r\n\tOrvo Server "
                                    "Error: Failed to add track 'T1' on album 'Album'.",
                                0),
        0u)
        << sink_.warnings[0];
    EXPECT_TRUE(HasReasonLayout(sink_.warnings[0]));
    // The half-made album is removed from the failing destination.
    EXPECT_TRUE(destinations_[0]->library().albums.empty());  // removed again
    EXPECT_EQ(orvosim::compareLibraries(source, destinations_[1]->library()), std::vector<std::string>{});
    // The exporter works on its own copy, so the source id of the caller's album is unchanged.
    EXPECT_EQ(album.GetID(), sourceId);  // the caller's album is not changed
}

// A destination whose album list cannot be read is left out with an error that names it; the
// others still get what they lack.
TEST_F(CLKMultiExporterTest, ADestinationWhoseAlbumsCannotBeReadIsLeftOut) {
    const SimLibrary source = libraryOf({{"One", "cd01"}});
    OpenSource(source);
    const std::string failing =
        Destination(SimLibrary(), Faults({{RequestKind::CacheOpen, FaultAction::Error}}));
    const std::string working = Destination(SimLibrary());
    exporter_.Connect({failing, working});
    CAlbumList albums = SourceAlbums();
    Clone(exporter_, albums);
    // This is reported as an error, not a warning, and it names the destination whose list could
    // not be read.
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(
        sink_.errors[0].rfind("Exporter Error: Failed to read the albums of Orvo Server " + failing + ".", 0),
        0u)
        << sink_.errors[0];
    EXPECT_TRUE(destinations_[0]->library().albums.empty());
    EXPECT_EQ(orvosim::compareLibraries(source, destinations_[1]->library()), std::vector<std::string>{});
}

TEST_F(CLKMultiExporterTest, TheUsersAbortEndsTheMultipleExport) {
    const struct {
        const char* name;
        const char* at;
    } rows[] = {
        {"while connecting a destination", "Exporter: Initializing"},
        {"before a destination", "Multi Exporter: Exporting album to"},
        {"inside a destination's export", "Exporter: Sending 1 of"},
    };
    OpenSource(libraryOf({{"Album", "cd01", "MM"}}));
    CAlbum album = Fetched("Album");
    // Both destinations are started once and shared by every row, each row building its own sink
    // and exporter.
    const std::string first = Destination(SimLibrary()), second = Destination(SimLibrary());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EngineSink sink;
        sink.abortAt = row.at;
        CLKMultiExporter exporter(sink);
        std::string text;
        EXPECT_EQ(MultiCode(
                      [&] {
                          exporter.Connect({first, second});
                          CAlbumList albums = {album};
                          exporter.FilterAlbums(albums);
                          exporter.ExportAlbum(album);
                      },
                      &text),
                  1);
        EXPECT_EQ(text, "Multi Exporter Error: Multiple export has been aborted.");
        // In every row the abort ends the run before the second destination is reached.
        EXPECT_TRUE(sink.Lines("I Multi Exporter: Exporting album to '" + second).empty());
    }
    // This removes the media files Fetched left on disk once all rows are done.
    album.GetTracks().DeleteMedia();
}

}  // namespace
