// The exporter against simulated servers: a source cloned through local files to a destination
// that already holds some albums, placeholders for tracks without media and their removal, failed
// exports that remove what they created, a filter that cannot read the destination, and aborts.
#include "engines/CLKExporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExporterFixture.h"
#include "SocketTimeout.h"
#include "engines/CLKExporterException.h"
#include "settings/CLKSettings.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

int ExporterCode(const std::function<void()>& f, std::string* text = nullptr) {
    return CodeOf<CLKExporterException>(f, text);
}

// text with every '@' replaced by address.
std::string At(std::string text, const std::string& address) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + address.size()))
        text.replace(at, 1, address);
    return text;
}

class CLKExporterTest : public ExporterTest {
  protected:
    // Starts the destination serving lib and connects the exporter to it, or fails the test.
    void OpenDestination(SimLibrary lib, orvosim::FaultPlan faults = orvosim::FaultPlan()) {
        destination_ = Start(std::move(lib), std::move(faults));
        ASSERT_NE(destination_, nullptr);
        exporter_.ConnectServer(Address());
    }
    const std::string& Address() const { return destination_->options().address; }
    // An exporter for sink connected to address, which reads the source's tracks through the
    // importer (as the Clone command has it do).
    std::unique_ptr<CLKExporter> Connected(EngineSink& sink, const std::string& address) {
        auto exporter = std::make_unique<CLKExporter>(sink);
        exporter->ConnectServer(address);
        exporter->SetSourceTracks([this](CAlbum& album) { importer_.ReadTracks(album, true); });
        return exporter;
    }

    EngineSink sink_;
    CLKExporter exporter_{sink_};
    orvosim::SimServer* destination_ = nullptr;
};

TEST_F(CLKExporterTest, ClonesOnlyTheAlbumsTheDestinationLacks) {
    const SimLibrary source = libraryOf({{"First", "cd01"},
                                         {"Second", "cd02", "MNM"},
                                         {"Third", ""},
                                         {"Fourth", "", "MM", "Artist", "Jazz"},
                                         {"A title of more than twenty", "cd05"}});
    // The destination has the first by its CDDB id under another title, and an album like the third
    // and one like the fourth but for the case of its genre, neither with a CDDB id.
    const SimLibrary held =
        libraryOf({{"Renamed", "cd01"}, {"Third", ""}, {"Fourth", "", "MM", "Artist", "jazz"}});
    const struct {
        const char* name;
        bool noDuplicates;
        std::vector<std::string> exported;
        std::vector<std::string> warned;  // display names of Warning 90
    } rows[] = {
        {"albums without CDDB id are always sent",
         false,
         {"Second", "Third", "Fourth", "A title of more than twenty"},
         {"First"}},
        {"no duplicates", true, {"Second", "Fourth", "A title of more than twenty"}, {"First", "Third"}},
    };
    OpenSource(source);
    const CAlbumList listed = SourceAlbums();  // the CDDB ids are read over the first transfer connection
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* destination = Start(held);
        ASSERT_NE(destination, nullptr);
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(destination->options().address);
        exporter.SetNoDuplicates(row.noDuplicates);
        CAlbumList albums = listed;
        Clone(exporter, albums);

        std::vector<std::string> left;
        for (const CAlbum& album : albums) left.push_back(album.GetTitle());
        EXPECT_EQ(left, row.exported);
        std::vector<std::string> warned;
        for (const std::string& name : row.warned)
            warned.push_back("Exporter: Album " + name + " already exists. It will not be transferred.");
        EXPECT_EQ(sink.warnings, warned);
        EXPECT_TRUE(sink.errors.empty());
        SimLibrary expected = held;
        for (const std::string& title : row.exported) expected.albums.push_back(*Titled(source, title));
        EXPECT_EQ(orvosim::compareLibraries(expected, destination->library(), {false, false, true}),
                  std::vector<std::string>{});
        EXPECT_LT(sink.Find("I Exporter: Creating album 'A title of more t...'."), sink.lines.size());
        destination->stop();
    }
}

TEST_F(CLKExporterTest, EachDestinationAlbumMatchesOneSourceAlbum) {
    OpenDestination(libraryOf({{"Held", "cd07"}, {"Rock On", ""}}));
    exporter_.SetNoDuplicates(true);
    auto album = [](uint32_t id, const std::string& title, const std::string& cddbId) {
        CAlbum a;
        a.SetID(id);
        a.SetTitle(title);
        a.SetCDDBID(cddbId);
        a.SetArtist("Artist");
        a.SetGenre("Rock");
        return a;
    };
    CAlbumList albums = {album(11, "One", "cd07"), album(12, "Two", "cd07"), album(13, "Rock On", ""),
                         album(14, "Rock On", ""), album(15, "rock on", "")};
    exporter_.FilterAlbums(albums);
    std::vector<uint32_t> ids;
    for (const CAlbum& a : albums) ids.push_back(a.GetID());
    EXPECT_EQ(ids, (std::vector<uint32_t>{12, 14, 15}));
    EXPECT_EQ(sink_.warnings.size(), 2u);
}

TEST_F(CLKExporterTest, PlaceholdersAreRemovedOverAFreshConnection) {
    const struct {
        const char* name;
        std::string tracks;
        int failingDeletes;
        int connections;  // of the exporter, the first included
    } rows[] = {
        {"every track has media: no reconnection", "MM", 0, 1},
        {"one placeholder", "MNM", 0, 2},
        {"one placeholder whose deletes fail twice", "MNM", 2, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SimLibrary source = libraryOf({{"Album", "cd01", row.tracks}});
        orvosim::SimServer* from = Start(source);
        orvosim::SimServer* to = Start(
            SimLibrary(), row.failingDeletes == 0 ? orvosim::FaultPlan()
                                                  : Faults({{RequestKind::DeleteTrack, FaultAction::Error, 0,
                                                             static_cast<uint32_t>(row.failingDeletes)}}));
        ASSERT_TRUE(from != nullptr && to != nullptr);
        EngineSink sink, fetching;
        CLKImporter importer(fetching, media_.path());
        importer.ConnectServer(from->options().address);
        CLKExporter exporter(sink);
        exporter.ConnectServer(to->options().address);
        CAlbumList albums;
        importer.GetAlbums(albums);
        exporter.FilterAlbums(albums);
        importer.GetAlbumInfo(albums);
        importer.ImportAlbum(albums[0]);
        exporter.ExportAlbum(albums[0]);

        EXPECT_EQ(static_cast<int>(sink.Lines("I Exporter: Connecting to Orvo Server").size()),
                  row.connections);
        EXPECT_EQ(sink.warnings,
                  std::vector<std::string>(static_cast<size_t>(row.failingDeletes),
                                           "Exporter: Retrying removal of tracks with no media."));
        const bool placeholders = row.connections > 1;
        EXPECT_EQ(sink.Find("I Exporter: Removing tracks with no media.") < sink.lines.size(), placeholders);
        EXPECT_EQ(Count(*to, "DELETE"), placeholders ? row.failingDeletes + 1 : 0);
        EXPECT_EQ(orvosim::compareLibraries(source, to->library(), {false, false, true}),
                  std::vector<std::string>{});
        EXPECT_EQ(Count(*to, "AddTrackRequest"), static_cast<int>(row.tracks.size()));
        albums[0].GetTracks().DeleteMedia();
        from->stop();
        to->stop();
    }
}

TEST_F(CLKExporterTest, APlaceholderDeletedByAFailedAttemptIsNotAskedForAgain) {
    OpenSource(libraryOf({{"Album", "cd01", "MNN"}}));
    // The first delete passes, the second fails once: the next attempt deletes only the third track.
    OpenDestination(SimLibrary(), Faults({{RequestKind::DeleteTrack, FaultAction::Error, 1, 1}}));
    CAlbumList albums = SourceAlbums();
    Clone(exporter_, albums);
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Retrying removal of tracks with no media."});
    EXPECT_EQ(Count(*destination_, "DELETE"), 3);
    EXPECT_EQ(TrackNames(destination_->library(), "Album"), std::vector<std::string>{"T1"});
}

// Ctrl-C during the pause before the placeholders are removed ends that pause: the export ends
// as aborted long before the pause would have. The album, sent whole, stays; its placeholder is
// named.
TEST_F(CLKExporterTest, AnAbortEndsThePauseBeforeThePlaceholdersGo) {
    CLKSettings::Get().placeholderRetryPauseMs = 600000;
    OpenSource(libraryOf({{"Album", "cd01", "MN"}}));
    OpenDestination(SimLibrary());
    CAlbumList albums = SourceAlbums();
    exporter_.FilterAlbums(albums);
    CAlbum album = Fetched("Album");
    sink_.abortAt = "Exporter: Removing tracks with no media.";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExporterCode([&] { exporter_.ExportAlbum(album); }), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // not the pause's end
    album.GetTracks().DeleteMedia();
    EXPECT_EQ(TrackNames(destination_->library(), "Album"), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(sink_.warnings, std::vector<std::string>{"Exporter: Failed to remove the track with no media "
                                                       "'T2' of album 'Album' from Orvo Server " +
                                                       Address() + ". It stays there."});
    EXPECT_TRUE(sink_.unfinished);
    CLKSettings::Get().placeholderRetryPauseMs = 1;
}

// Placeholders that still cannot be removed after every attempt stay, each named in a warning; the
// album, sent whole, is not deleted for them, and the run is marked as fallen short.
TEST_F(CLKExporterTest, PlaceholdersThatCannotBeRemovedStayNamedAndTheAlbumStays) {
    OpenSource(libraryOf({{"Album", "cd01", "MMN"}}));
    OpenDestination(SimLibrary(), Faults({{RequestKind::DeleteTrack, FaultAction::Error}}));
    CAlbumList albums = SourceAlbums();
    Clone(exporter_, albums);
    std::vector<std::string> warnings(CLKExporter::kRemovalAttempts,
                                      "Exporter: Retrying removal of tracks with no media.");
    warnings.push_back(
        "Exporter: Failed to remove the track with no media 'T3' of album 'Album' from Orvo "
        "Server " +
        Address() + ". It stays there.");
    EXPECT_EQ(sink_.warnings, warnings);
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_TRUE(sink_.unfinished);
    EXPECT_EQ(TrackNames(destination_->library(), "Album"), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(Count(*destination_, "DELETE"), CLKExporter::kRemovalAttempts);
}

// A placeholder deletion the server carried out but whose answer was cut is confirmed by the
// album's tracks; one answered after its wait lost the server, so the album stays whole with its
// placeholder named, never removed.
TEST_F(CLKExporterTest, APlaceholderDeletionWhoseAnswerWasLostIsConfirmedByTheTracks) {
    orvosim::FaultRule cut{RequestKind::DeleteTrack, FaultAction::Cut, 0, 1, 10};
    orvosim::FaultRule late{RequestKind::DeleteTrack, FaultAction::Late, 0, 1};
    late.lateMs = 600000;  // long after the wait: the server's stop ends it, nothing is deleted
    const struct {
        const char* name;
        orvosim::FaultRule fault;
        std::vector<std::string> warnings;  // how each begins
        std::vector<std::string> tracks;    // what the destination's album holds after
    } rows[] = {
        {"the answer cut: read again over the next connection",
         cut,
         {"W Exporter: Retrying removal"},
         {"T1", "T3"}},
        {"the answer late: the server is lost, its placeholder stays named",
         late,
         {"W Exporter: Failed to remove the track with no media 'T2'"},
         {"T1", "T2", "T3"}},
    };
    OpenSource(libraryOf({{"Album", "cd01", "MNM"}}));
    const CAlbumList listed = SourceAlbums();
    CLKSettings::Get().requestWaitMs = 2000;  // far beyond a busy machine's answers
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = Destination(SimLibrary(), Faults({row.fault}));
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(address);
        CAlbumList albums = listed;
        Clone(exporter, albums);
        ASSERT_EQ(sink.Lines("W").size(), row.warnings.size());
        for (const std::string& warning : row.warnings) EXPECT_EQ(sink.Lines(warning).size(), 1u) << warning;
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_EQ(Count(*destinations_.back(), "DELETE"), 1);
        EXPECT_EQ(TrackNames(destinations_.back()->library(), "Album"), row.tracks);
    }
    CLKSettings::Get().requestWaitMs = CLKSettings().requestWaitMs;
}

TEST_F(CLKExporterTest, AFailedExportRemovesTheAlbumAndTheNextAlbumStillGoes) {
    const struct {
        const char* name;
        orvosim::FaultRule fault;
        std::string text;  // how the exception's text begins
        int retries;       // Warning 103
    } rows[] = {
        {"an upload dropped",
         {RequestKind::AddTrack, FaultAction::DropMidTransfer, 1, 1, 500},
         "Exporter Error: Failed to export album Album.\r\n\tOrvo Server Error: Failed to add track 'T2' on "
         "album "
         "'Album'.\r\n",
         0},
        {"the album's lookup information refused",
         {RequestKind::LookupInfo, FaultAction::Error, 0, 1},
         "Exporter Error: Failed to export album Album.\r\n\tOrvo Server Error: Failed to create album "
         "Album. Could "
         "not set album lookup information.",
         0},
    };
    const SimLibrary source = libraryOf({{"Album", "cd01", "MMN"}, {"Next", "cd02", "MM"}});
    OpenSource(source);
    const CAlbumList listed = SourceAlbums();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* to = Start(SimLibrary(), Faults({row.fault}));
        ASSERT_NE(to, nullptr);
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(to->options().address);
        CAlbumList albums = listed;
        exporter.FilterAlbums(albums);
        importer_.GetAlbumInfo(albums);
        ASSERT_EQ(albums.size(), 2u);
        importer_.ImportAlbum(albums[0]);
        std::string text;
        EXPECT_EQ(ExporterCode([&] { exporter.ExportAlbum(albums[0]); }, &text), 3);
        EXPECT_EQ(text.rfind(row.text, 0), 0u) << text;
        if (row.retries > 0) {
            EXPECT_EQ(text, row.text);  // no inner text
        }
        EXPECT_EQ(sink.Lines("W Exporter: Retrying removal").size(), static_cast<size_t>(row.retries));
        EXPECT_LT(sink.Find("I Exporter: Removing albums due to transfer error 'Album'."), sink.lines.size());
        EXPECT_EQ(Titled(to->library(), "Album"), nullptr);

        importer_.ImportAlbum(albums[1]);
        exporter.ExportAlbum(albums[1]);  // through the connection the removal made
        const SimLibrary now = to->library();
        const orvosim::SimAlbum* next = Titled(now, "Next");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->tracks.size(), 2u);
        for (CAlbum& album : albums) album.GetTracks().DeleteMedia();
        to->stop();
    }
}

TEST_F(CLKExporterTest, AnAlbumTheDestinationGainedMeanwhileIsAWarning) {
    // Two source albums with one CDDB id: both pass the filter; the second finds the first there.
    OpenSource(libraryOf({{"One", "cd09"}, {"Two", "cd09"}}));
    OpenDestination(SimLibrary());
    CAlbumList albums = SourceAlbums();
    Clone(exporter_, albums);
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Album 'Two' already exists. It will not be exported."});
    EXPECT_EQ(Count(*destination_, "CreateAlbumRequest"), 1);
    EXPECT_EQ(destination_->library().albums.size(), 1u);
}

// A filter that cannot read the destination's albums tells its caller (the command ends there),
// with the text that names the destination, and leaves the list and the record as they were.
TEST_F(CLKExporterTest, AFilterThatCannotReadTheDestinationThrowsAndExportsNothing) {
    OpenSource(libraryOf({{"One", "cd01"}}));
    OpenDestination(SimLibrary(), Faults({{RequestKind::CacheOpen, FaultAction::Error}}));
    CAlbumList albums = SourceAlbums();
    std::string text;
    try {
        exporter_.FilterAlbums(albums);
        ADD_FAILURE() << "the filter did not fail";
    } catch (const CLKExporterException& e) {
        EXPECT_NE(e.GetCode(), 1);  // not an abort
        text = e.GetMessage();
    }
    EXPECT_EQ(albums.size(), 1u);  // unchanged
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(text.rfind("Exporter Error: Failed to read the albums of Orvo Server " + Address() +
                             ". No albums will be exported to it.\r\n\tOrvo Server Error: Failed to get "
                             "album list.\r\n\t",
                         0),
              0u)
        << text;
    importer_.GetAlbumInfo(albums);
    importer_.ImportAlbum(albums[0]);
    exporter_.ExportAlbum(albums[0]);  // not recorded: nothing is sent
    albums[0].GetTracks().DeleteMedia();
    EXPECT_EQ(Count(*destination_, "CreateAlbumRequest"), 0);
}

// A possible copy that stands for no album, since the album it could be a copy of is held there
// already, is named with its count of tracks, its CDDB id where it has one, and, when it holds that
// album's tracks exactly, as the one held does, with the word that the two are identical copies.
TEST_F(CLKExporterTest, ACopyOfAnAlbumHeldAlreadyIsNamedByItsTracksAndId) {
    const SimLibrary source = libraryOf({{"Plain", "", "MMM"}, {"Disc", "cd02", "MM"}});
    const SimLibrary held = libraryOf({{"Plain", "", "MMM"},
                                       {"Plain", "", "MMM"},
                                       {"Plain", "", "M"},
                                       {"Disc", "cd02", "MM"},
                                       {"Disc", "cd02", "MM"}});
    OpenSource(source);
    CAlbumList albums = SourceAlbums();
    importer_.GetAlbumInfo(albums);
    const std::string address = Destination(held);
    EngineSink sink;
    CLKExporter exporter(sink);
    exporter.ConnectServer(address);
    exporter.SetNoDuplicates(true);
    exporter.FilterAlbums(albums);
    EXPECT_TRUE(albums.empty());
    const std::string copy =
        " on Orvo Server " + address +
        " may be a copy of an album held there already. It is left as it is, and nothing "
        "of it is removed. It holds ";
    const std::string identical = " It and the album held there are identical copies.";
    EXPECT_EQ(sink.warnings,
              (std::vector<std::string>{
                  "Exporter: Album Plain already exists. It will not be transferred.",
                  "Exporter: Album Disc already exists. It will not be transferred.",
                  "Exporter: Album Plain" + copy + "3 tracks." + identical,
                  "Exporter: Album Plain" + copy + "1 tracks.",
                  "Exporter: Album Disc" + copy + "2 tracks, and its CDDB id is cd02." + identical}));
    EXPECT_TRUE(sink.unfinished);
    EXPECT_EQ(Count(*destinations_.back(), "DELETE"), 0);
}

// A destination album that matches a source album but holds fewer of its tracks is what an
// interrupted copy left: it is named, removed and sent again whole. Albums whose copies are whole
// (or hold more) stay as they are. The source's count comes from the counter, or, without one,
// from the album's own tracks (a catalogue's).
TEST_F(CLKExporterTest, AnAlbumHeldWithFewerTracksIsRemovedAndSentAgain) {
    const SimLibrary source = libraryOf(
        {{"Cut", "cd01", "MMMM"}, {"Whole", "cd02", "MM"}, {"Plain", "", "MMM"}, {"More", "cd04", "M"}});
    const SimLibrary held = libraryOf(
        {{"Cut", "cd01", "M"}, {"Whole", "cd02", "MM"}, {"Plain", "", "MM"}, {"More", "cd04", "MM"}});
    OpenSource(source);
    const CAlbumList listed = SourceAlbums();  // with their CDDB ids
    for (bool counter : {true, false}) {
        SCOPED_TRACE(counter ? "counted on the source" : "counted in the list");
        const std::string address = Destination(held);
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(address);
        exporter.SetNoDuplicates(true);
        CAlbumList albums = listed;
        if (counter) {
            exporter.SetSourceTracks([&](CAlbum& album) { importer_.ReadTracks(album, true); });
        } else {
            importer_.GetAlbumInfo(albums);
        }
        exporter.FilterAlbums(albums);
        std::vector<std::string> kept;
        for (const CAlbum& album : albums) kept.push_back(album.GetTitle());
        EXPECT_EQ(kept, (std::vector<std::string>{"Cut", "Plain"}));
        EXPECT_EQ(sink.warnings, (std::vector<std::string>{
                                     "Exporter: Album Cut holds 1 of its 4 tracks on Orvo Server " + address +
                                         ". It will be removed and transferred again.",
                                     "Exporter: Album Whole already exists. It will not be transferred.",
                                     "Exporter: Album Plain holds 2 of its 3 tracks on Orvo Server " +
                                         address + ". It will be removed and transferred again.",
                                     "Exporter: Album More already exists. It will not be transferred."}));
        // Nothing is deleted before the albums are fetched.
        EXPECT_EQ(Count(*destinations_.back(), "DELETE"), 0);
        importer_.GetAlbumInfo(albums);
        for (CAlbum& album : albums) {
            importer_.ImportAlbum(album);
            exporter.ExportAlbum(album);
            album.GetTracks().DeleteMedia();
        }
        SimLibrary expected = source;
        expected.albums.back() = held.albums.back();  // "More" keeps what it had
        EXPECT_EQ(orvosim::compareLibraries(expected, destinations_.back()->library()),
                  std::vector<std::string>{});
        EXPECT_TRUE(sink.errors.empty());
    }
}

// An album that cannot be removed from the destination after its export failed is named in an
// error: it stays there incomplete. One whose removal the server carried out though its answer was
// cut is gone, and no error says otherwise.
TEST_F(CLKExporterTest, AnAlbumThatCannotBeRemovedIsAnError) {
    const struct {
        const char* name;
        orvosim::FaultRule fault;
        bool stays;
    } rows[] = {
        {"the removal refused", {RequestKind::DeleteAlbum, FaultAction::Error}, true},
        {"the removal's answer cut", {RequestKind::DeleteAlbum, FaultAction::Cut, 0, 1, 10}, false},
    };
    OpenSource(libraryOf({{"Album", "cd01", "MM"}}));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = Destination(
            SimLibrary(),
            Faults({{RequestKind::AddTrack, FaultAction::DropMidTransfer, 1, 1, 500}, row.fault}));
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(address);
        CAlbumList albums = SourceAlbums();
        exporter.FilterAlbums(albums);
        CAlbum album = Fetched("Album");
        EXPECT_EQ(ExporterCode([&] { exporter.ExportAlbum(album); }), 3);
        album.GetTracks().DeleteMedia();
        EXPECT_EQ(Titled(destinations_.back()->library(), "Album") != nullptr, row.stays);
        if (!row.stays) {
            EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
            continue;
        }
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].rfind("Exporter Error: Failed to remove album 'Album' from Orvo Server " +
                                           address + ". It stays there incomplete.",
                                       0),
                  0u)
            << sink.errors[0];
    }
}

// The destination's placeholders that an earlier transfer left, on an album held whole, are told by
// their details and removed; a track with audio of its own where the source's has none stays.
TEST_F(CLKExporterTest, PlaceholdersAnEarlierTransferLeftAreRemoved) {
    auto held = [](uint32_t format, uint32_t length, const std::string& bytes) {
        SimLibrary lib = libraryOf({{"Album", "cd01", "MMM"}});
        orvosim::SimTrack& t = lib.albums[0].tracks[1];
        t.format = format;
        t.lengthSeconds = length;
        t.media = bytes;
        return lib;
    };
    const std::string zeros(16000, '\0');
    const struct {
        const char* name;
        SimLibrary there;
        orvosim::FaultPlan faults;
        std::vector<std::string> tracks;  // the destination's afterwards
        std::vector<std::string> warnings;
    } rows[] = {
        {"a placeholder: removed",
         held(3, 1, zeros),
         {},
         {"T1", "T3"},
         {"Exporter: Album Album holds 1 tracks with no media on Orvo Server @ that an earlier transfer "
          "left. They will be removed."}},
        {"audio of its own: held",
         held(3, 10, "audio"),
         {},
         {"T1", "T2", "T3"},
         {"Exporter: Album Album already exists. It will not be transferred."}},
        {"a placeholder that cannot be removed: named",
         held(3, 1, zeros),
         Faults({{RequestKind::DeleteTrack, FaultAction::Error}}),
         {"T1", "T2", "T3"},
         {"Exporter: Album Album holds 1 tracks with no media on Orvo Server @ that an earlier transfer "
          "left. They will be removed.",
          "Exporter: Failed to remove the track with no media 'T2' of album 'Album' from Orvo Server @. It "
          "stays there."}},
    };
    OpenSource(libraryOf({{"Album", "cd01", "MNM"}}));
    const CAlbumList listed = SourceAlbums();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = Destination(row.there, row.faults);
        EngineSink sink;
        std::unique_ptr<CLKExporter> exporter = Connected(sink, address);
        CAlbumList albums = listed;
        exporter->FilterAlbums(albums);
        EXPECT_TRUE(albums.empty());
        std::vector<std::string> warnings;
        for (const std::string& w : row.warnings) warnings.push_back(At(w, address));
        EXPECT_EQ(sink.warnings, warnings);
        EXPECT_EQ(sink.unfinished, row.warnings.size() == 2);
        EXPECT_EQ(TrackNames(destinations_.back()->library(), "Album"), row.tracks);
    }
}

// An incomplete copy goes only once its album is fetched whole, and only when its deletion is
// confirmed; otherwise it stays, and the failure says the album was not replaced.
TEST_F(CLKExporterTest, AnIncompleteCopyIsReplacedOnlyOnceTheAlbumIsFetchedWhole) {
    const struct {
        const char* name;
        orvosim::FaultPlan faults;
        bool fetchedWhole;
        bool replaced;
        std::string text;  // how the failure's text goes on after its first line
    } rows[] = {
        {"fetched whole", {}, true, true, ""},
        {"a track not fetched",
         {},
         false,
         false,
         "\r\n\tExporter Error: Album 'Cut' was not replaced on Orvo Server @. Its incomplete copy stays "
         "there."},
        {"the copy's deletion refused", Faults({{RequestKind::DeleteAlbum, FaultAction::Error}}), true, false,
         "\r\n\tExporter Error: Album 'Cut' was not replaced on Orvo Server @. Its incomplete copy stays "
         "there.\r\n\tOrvo Server Error: Failed to delete album 'Cut'."},
        {"the copy's deletion answered by a cut",
         Faults({{RequestKind::DeleteAlbum, FaultAction::Cut, 0, 1, 10}}), true, true, ""},
    };
    const SimLibrary source = libraryOf({{"Cut", "cd01", "MMM"}});
    OpenSource(source);
    CAlbumList listed = SourceAlbums();  // the CDDB ids are read over the first transfer connection
    importer_.GetAlbumInfo(listed);      // a catalogue's albums: with their tracks
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = Destination(libraryOf({{"Cut", "cd01", "M"}}), row.faults);
        EngineSink sink;
        CLKExporter exporter(sink);
        exporter.ConnectServer(address);
        CAlbumList albums = listed;
        exporter.FilterAlbums(albums);
        ASSERT_EQ(albums.size(), 1u);
        EXPECT_EQ(Count(*destinations_.back(), "DELETE"), 0);  // nothing before the fetch
        CAlbum album = listed[0];
        importer_.ImportAlbum(album);
        if (!row.fetchedWhole) album.GetTracks()[1].SetHasMedia(false);  // as a file missing from a set
        std::string text;
        const int code = ExporterCode([&] { exporter.ExportAlbum(album); }, &text);
        album.GetTracks().DeleteMedia();
        const SimLibrary now = destinations_.back()->library();
        if (row.replaced) {
            EXPECT_EQ(code, 0) << text;
            EXPECT_EQ(orvosim::compareLibraries(source, now), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(code, 3);
        const std::string expected = At("Exporter Error: Failed to export album Cut." + row.text, address);
        EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
        EXPECT_EQ(TrackNames(now, "Cut"), std::vector<std::string>{"T1"});
        EXPECT_EQ(Count(*destinations_.back(), "CreateAlbumRequest"), 0);
    }
}

// An incomplete copy deleted for its album, whose upload then fails (the destination drops it):
// the destination holds neither, the failure says so, and the next run sends the album whole.
TEST_F(CLKExporterTest, AFailedReplacementSaysTheCopyWentAndTheAlbumIsNotThere) {
    const SimLibrary source = libraryOf({{"Cut", "cd01", "MMM"}});
    OpenSource(source);
    const CAlbumList listed = SourceAlbums();
    const std::string address =
        Destination(libraryOf({{"Cut", "cd01", "M"}}),
                    Faults({{RequestKind::AddTrack, FaultAction::DropMidTransfer, 1, 1, 500}}));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EngineSink sink;
        std::unique_ptr<CLKExporter> exporter = Connected(sink, address);
        CAlbumList albums = listed;
        exporter->FilterAlbums(albums);
        ASSERT_EQ(albums.size(), 1u);
        importer_.GetAlbumInfo(albums);
        importer_.ImportAlbum(albums[0]);
        std::string text;
        const int code = ExporterCode([&] { exporter->ExportAlbum(albums[0]); }, &text);
        albums[0].GetTracks().DeleteMedia();
        if (run == 2) {
            EXPECT_EQ(code, 0) << text;
            EXPECT_EQ(orvosim::compareLibraries(source, destinations_.back()->library()),
                      std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(code, 3);
        EXPECT_EQ(text.rfind("Exporter Error: Failed to export album Cut.\r\n\tOrvo Server Error: Failed to "
                             "add track 'T2' on album 'Cut'.",
                             0),
                  0u)
            << text;
        const std::string gone =
            "\r\n\tExporter Error: The incomplete copy of album 'Cut' was removed from "
            "Orvo Server " +
            address + " to be replaced, and the album is not there now.";
        ASSERT_GE(text.size(), gone.size());
        EXPECT_EQ(text.substr(text.size() - gone.size()), gone) << text;
        EXPECT_EQ(Titled(destinations_.back()->library(), "Cut"), nullptr);
        EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    }
}

// A destination album whose tracks match the source album's but for a detail the server reports
// as unknown (a format it has no code for) may be a copy: it is held with a warning, nothing of it
// is removed, and the run is unfinished.
TEST_F(CLKExporterTest, AnAlbumWhoseDetailsCannotBeComparedIsHeldAndKept) {
    OpenSource(libraryOf({{"Album", "cd01", "MMM"}}));
    SimLibrary held = libraryOf({{"Album", "cd01", "MM"}});
    held.albums[0].tracks[1].format = 9;  // no audio type has it
    OpenDestination(held);
    exporter_.SetSourceTracks([&](CAlbum& album) { importer_.ReadTracks(album, true); });
    CAlbumList albums = SourceAlbums();
    exporter_.FilterAlbums(albums);
    EXPECT_TRUE(albums.empty());
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Album Album may be a copy on Orvo Server " + Address() +
                                       ", but the details of its tracks cannot all be compared. It will not "
                                       "be transferred, and nothing of it is removed."});
    EXPECT_TRUE(sink_.unfinished);
    EXPECT_EQ(Count(*destination_, "DELETE"), 0);
    EXPECT_EQ(orvosim::compareLibraries(held, destination_->library()), std::vector<std::string>{});
}

// A destination that stops answering in mid-upload is asked nothing more: the album is not removed
// from it, and a warning names it as left there.
TEST_F(CLKExporterTest, AnAlbumOnADestinationThatStoppedAnsweringIsNamedAsLeft) {
    const SocketTimeout shortened(300);
    CLKSettings::Get().transferPollMs = 300;
    OpenSource(libraryOf({{"Album", "cd01", "MM"}}));
    OpenDestination(SimLibrary(),
                    Faults({{RequestKind::AddTrack, FaultAction::StallMidTransfer, 1, 1, 500}}));
    CAlbumList albums = SourceAlbums();
    exporter_.FilterAlbums(albums);
    importer_.GetAlbumInfo(albums);
    importer_.ImportAlbum(albums[0]);
    EXPECT_EQ(ExporterCode([&] { exporter_.ExportAlbum(albums[0]); }), 3);
    albums[0].GetTracks().DeleteMedia();
    EXPECT_TRUE(exporter_.IsLost());
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Album 'Album' stays on Orvo Server " + Address() +
                                       " as far as it was sent, and may be incomplete there."});
    EXPECT_TRUE(sink_.unfinished);
    EXPECT_TRUE(sink_.Lines("I Exporter: Removing albums").empty());
    EXPECT_EQ(TrackNames(destination_->library(), "Album"), std::vector<std::string>{"T1"});
    CLKSettings::Get().transferPollMs = CLKSettings().transferPollMs;
}

TEST_F(CLKExporterTest, AnAbortIsSeenWhereTheMessagesSay) {
    const struct {
        const char* name;
        const char* at;
        std::string last;  // the last line before the abort is thrown
        bool created;      // the album had been created, and is left there
        bool unanswered;   // the power polls go unanswered: only the abort ends their wait
    } rows[] = {
        {"connecting", "Exporter: Connecting to", "", false, false},
        // No check follows the standby message, but its waits end at the abort (an answer that came
        // before its wait looked would be taken, however late the abort: none comes).
        {"during the standby check", "Exporter: Ensuring",
         "I Exporter: Ensuring Orvo Server is not in standby.", false, true},
        {"between tracks", "Exporter: Sending 2 of", "", true, false},
    };
    const SimLibrary source = libraryOf({{"Album", "cd01", "MM"}});
    OpenSource(source);
    CAlbumList albums = SourceAlbums();
    importer_.GetAlbumInfo(albums);
    importer_.ImportAlbum(albums[0]);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        orvosim::SimServer* to =
            Start(SimLibrary(), row.unanswered ? Faults({{RequestKind::PowerPoll, FaultAction::NoReply}})
                                               : orvosim::FaultPlan());
        ASSERT_NE(to, nullptr);
        EngineSink sink;
        sink.abortAt = row.at;
        CLKExporter exporter(sink);
        std::string text;
        EXPECT_EQ(ExporterCode(
                      [&] {
                          exporter.ConnectServer(to->options().address);
                          CAlbumList list = albums;
                          exporter.FilterAlbums(list);
                          exporter.ExportAlbum(list.at(0));
                      },
                      &text),
                  1);
        EXPECT_EQ(text, "Exporter Error: Export has been aborted.");
        if (!row.last.empty()) {
            EXPECT_EQ(sink.lines.back(), row.last);
        }
        EXPECT_EQ(Count(*to, "CreateAlbumRequest"), row.created ? 1 : 0);
        EXPECT_EQ(Count(*to, "DELETE"), 0);
        EXPECT_EQ(to->library().albums.size(), row.created ? 1u : 0u);
        EXPECT_TRUE(sink.Lines("I Exporter: Removing albums").empty());
        to->stop();
    }
}

TEST_F(CLKExporterTest, ConnectingNamesTheDestinationAndHidesItsSerialNumber) {
    OpenDestination(SimLibrary());
    const std::vector<std::string> opening = {
        "I Exporter: Connecting to Orvo Server : IP - " + Address() + ".",
        "I Exporter: Ensuring Orvo Server is not in standby.",
        "I Exporter: Initializing communication.",
        "H SIM00000001",
        "I Exporter: Connected to Orvo Server : Serial Number - SIM00000001.",
        "I Exporter: Connection completed.",
    };
    EXPECT_EQ(sink_.lines, opening);
    EXPECT_EQ(exporter_.GetDestination(), Address());

    const std::string refusing = RefusingAddress();
    std::string text;
    EXPECT_EQ(ExporterCode([&] { exporter_.ConnectServer(refusing); }, &text), 2);
    EXPECT_EQ(text.rfind("Exporter Error: Failed to connect to Orvo Server " + refusing +
                             ".\r\n\tGateway Error: Failed to connect to server.\r\n\tConnection Error:",
                         0),
              0u)
        << text;
}

}  // namespace
