// The Clone command against simulated servers: the temp folder and its free space, the exporter
// for one or several destinations, per-album failures, and the user's abort.
#include "commands/CLKCloner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BackupSetTools.h"
#include "ExporterFixture.h"
#include "ReasonLayout.h"
#include "SocketTimeout.h"
#include "connection/CBrowser.h"
#include "messages/CPellaxException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

constexpr uint64_t kHuge = uint64_t{1} << 40;

class CLKClonerTest : public ExporterTest {
  protected:
    ~CLKClonerTest() override { ::unsetenv("LODKIT_DRIVE_T"); }

    // Starts the source serving lib, or fails the test.
    void Source(SimLibrary lib) {
        source_ = Start(std::move(lib));
        ASSERT_NE(source_, nullptr);
    }
    // Runs a clone from the source to addresses through temp; the text of the exception that left
    // it, empty when none did.
    std::string Clone(const std::vector<std::string>& addresses, const std::string& temp,
                      bool noDuplicates = false) {
        CLKCloner cloner(sink_);
        cloner.SetSource(source_->options().address);
        cloner.SetDestinations(addresses);
        cloner.SetTempPath(temp);
        cloner.SetNoDuplicates(noDuplicates);
        try {
            cloner.Run();
        } catch (const CPellaxException& e) {
            return e.GetMessage();
        }
        return std::string();
    }
    // The largest album of lib as the free-space check estimates it, from the tracks' lengths.
    static uint64_t LargestEstimate(const SimLibrary& lib) {
        uint64_t largest = 0;
        for (const orvosim::SimAlbum& album : lib.albums) {
            uint64_t size = 0;
            for (const orvosim::SimTrack& t : album.tracks)
                size += t.lengthSeconds *
                        CTrack::BytesPerSecond(CBrowser::TypeOfFormat(static_cast<int>(t.format)));
            largest = std::max(largest, size);
        }
        return largest;
    }
    // What the sink's infos say of the cloner's own work.
    std::vector<std::string> ClonerLines() const { return sink_.Lines("I Cloner:"); }

    EngineSink sink_;
};

const AlbumPlan kFirst{"First", "cd01"}, kSecond{"Second", "cd02"};

TEST_F(CLKClonerTest, TheTempPathIsNormalisedAndTheFreeSpaceOfItsRootRead) {
    std::string current;
    ASSERT_TRUE(platform::CurrentFolder(&current));
    const struct {
        const char* name;
        std::string given, path, asked;
        bool readable;
    } rows[] = {
        {"a lone drive letter", "T", "T:", "T:", true},
        {"empty: the current folder", "", current, current, true},
        {"a drive path", "T:\\Work\\Tmp", "T:\\Work\\Tmp", "T:\\", true},
        {"a relative path", "work\\tmp", "work\\tmp", ".", true},
        {"a host path", "/var/tmp/x", "/var/tmp/x", "/var/tmp/x", true},
        {"the root folder", "/", "/", "/", true},
        {"the current folder", ".", ".", ".", true},
        {"unreadable", "T", "T:", "T:", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> asked;
        platform::SetFreeSpaceFunction([&](const std::string& path, uint64_t* bytes) {
            asked.push_back(path);
            *bytes = 1234;
            return row.readable ? platform::Status() : platform::Status(EIO, "The drive is gone.");
        });
        CLKCloner cloner(sink_);
        cloner.SetTempPath(row.given);
        EXPECT_EQ(cloner.GetTempFreeSpace(), row.readable ? 1234u : 0u);
        EXPECT_EQ(cloner.GetTempPath(), row.path);
        EXPECT_EQ(asked, std::vector<std::string>{row.asked});
    }
}

// The album folders go below the temp folder and are removed after each album; the temp folder
// itself, and what the user keeps there, stay.
TEST_F(CLKClonerTest, AlbumFoldersComeAndGoBelowTheTempFolder) {
    const SimLibrary lib = libraryOf({kFirst, kSecond});
    Source(lib);
    ASSERT_EQ(::setenv("LODKIT_DRIVE_T", (media_ / "drive").c_str(), 1), 0);
    std::filesystem::create_directory(media_ / "drive");
    std::filesystem::create_directory(media_ / "kept");
    TempFolder::Write(media_ / "kept/notes.txt", "mine");
    const struct {
        const char* name;
        std::string temp, host;  // as given, and the folder it stands for
        std::vector<std::string> left;
    } rows[] = {
        {"a folder made for the clone", media_ / "new", media_ / "new", {}},
        {"a lone drive letter", "T", media_ / "drive", {}},
        {"a folder with the user's file", media_ / "kept", media_ / "kept", {"notes.txt"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string destination = Destination();
        EXPECT_EQ(Clone({destination}, row.temp), "");
        EXPECT_EQ(orvosim::compareLibraries(lib, destinations_.back()->library()),
                  std::vector<std::string>{});
        ASSERT_TRUE(TempFolder::Exists(row.host));
        EXPECT_EQ(EntryNames(row.host), row.left);
    }
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
}

// The operator's folders below the temp folder are never touched, whatever they are called and
// hold: folders of the source's titles (with "(n)" too) holding files named as track files, a
// link, a file of the temp folder itself. The clone's own folder goes at its end.
TEST_F(CLKClonerTest, NothingOfTheOperatorsBelowTheTempFolderIsTouched) {
    Source(libraryOf({kFirst, kSecond}));
    const std::string temp = media_ / "temp";
    std::filesystem::create_directory(temp);
    auto folder = [&](const std::string& name, const std::vector<std::string>& files) {
        std::filesystem::create_directory(temp + "/" + name);
        for (const std::string& file : files) TempFolder::Write(temp + "/" + name + "/" + file, "mine");
    };
    folder("First", {"01_T1.mp3", "02_T2.mp3"});
    folder("First(1)", {"01_notes.txt"});
    folder("Second", {"20231224_153000.jpg"});
    folder("mine", {"01_T1.mp3"});
    std::filesystem::create_directory_symlink(temp + "/mine", temp + "/Second(1)");
    TempFolder::Write(temp + "/01_T1.mp3", "mine");
    const std::vector<std::string> before = EntryNames(temp);
    EXPECT_EQ(Clone({Destination()}, temp), "");
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    EXPECT_EQ(destinations_.back()->library().albums.size(), 2u);
    EXPECT_EQ(EntryNames(temp), before);
    EXPECT_EQ(EntryNames(temp + "/First"), (std::vector<std::string>{"01_T1.mp3", "02_T2.mp3"}));
    EXPECT_EQ(EntryNames(temp + "/First(1)"), std::vector<std::string>{"01_notes.txt"});
    EXPECT_EQ(EntryNames(temp + "/Second"), std::vector<std::string>{"20231224_153000.jpg"});
    EXPECT_EQ(EntryNames(temp + "/mine"), std::vector<std::string>{"01_T1.mp3"});
    EXPECT_EQ(sink_.Lines("I Cloner: Removed"), std::vector<std::string>{});
}

TEST_F(CLKClonerTest, ATempFolderThatCannotBeMadeEndsTheCommandBeforeConnecting) {
    Source(libraryOf({kFirst}));
    ::unsetenv("LODKIT_DRIVE_Q");
    const struct {
        const char* name;
        std::string temp, error;
    } rows[] = {
        {"two levels missing", media_ / "a/b",
         "Cloner Error: The folder '" + (media_ / "a/b") +
             "' does not exist and could not be created.\r\n\tNo such file or directory."},
        {"an unmapped drive", "Q",
         "Cloner Error: The folder 'Q:' does not exist and could not be created.\r\n\tThe drive Q: is not "
         "mapped to a folder. Set LODKIT_DRIVE_Q to the folder that stands for it."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_.lines.clear();
        const std::string destination = Destination();
        EXPECT_EQ(Clone({destination}, row.temp), "");
        EXPECT_EQ(sink_.lines, std::vector<std::string>{"E " + row.error});
        EXPECT_TRUE(destinations_.back()->transcript().empty());
    }
    EXPECT_TRUE(source_->transcript().empty());
}

// Each album's files go before the next is fetched, so only the largest album has to fit.
TEST_F(CLKClonerTest, TheLargestAlbumMustFitTheTempDrive) {
    SimLibrary lib = libraryOf({{"Long", "cd01", "MMM"}, {"Short", "cd02", "M"}});
    for (orvosim::SimTrack& t : lib.albums[0].tracks) t.lengthSeconds = 30000;
    const uint64_t largest = LargestEstimate(lib);
    ASSERT_GT(largest, 2 * uint64_t{1048576});
    Source(lib);
    const struct {
        const char* name;
        uint64_t free;
        bool cloned;
    } rows[] = {{"exactly enough", largest, true}, {"one byte short", largest - 1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_.lines.clear();
        int calls = 0;  // the cloner asks first; the importer's own checks are answered in full
        platform::SetFreeSpaceFunction([&](const std::string&, uint64_t* bytes) {
            *bytes = calls++ == 0 ? row.free : kHuge;
            return platform::Status();
        });
        const std::string destination = Destination();
        EXPECT_EQ(Clone({destination}, media_.path()), "");
        const std::string shortage = "E Cloner Error: Not enough disk space on " + media_.path() +
                                     ". Require " + std::to_string((largest + 1048575) / 1048576) +
                                     " Mb, only " + std::to_string((largest - 1) / 1048576) + " Mb free.";
        EXPECT_EQ(sink_.Find(shortage) < sink_.lines.size(), !row.cloned);
        EXPECT_EQ(destinations_.back()->library().albums.size(), row.cloned ? 2u : 0u);
        EXPECT_EQ(ClonerLines().back(), row.cloned ? "I Cloner: Cloning 2 of 2 'Short'."
                                                   : "I Cloner: Orvo Server Clone Utility Starting.");
    }
}

// The shortage is told in whole MiB: what is required rounded up, what is free rounded down, so a
// small album never reads as requiring 0 Mb, nor as requiring what is free.
TEST_F(CLKClonerTest, TheSpaceShortageNeverReadsAsNothingRequired) {
    const SimLibrary lib = libraryOf({kFirst});
    const uint64_t largest = LargestEstimate(lib);
    ASSERT_GT(largest, 0u);
    ASSERT_LT(largest, uint64_t{1048576});
    Source(lib);
    const struct {
        const char* name;
        uint64_t free;
        const char* figures;
    } rows[] = {{"nothing free", 0, "Require 1 Mb, only 0 Mb free."},
                {"almost enough", largest - 1, "Require 1 Mb, only 0 Mb free."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        int calls = 0;
        platform::SetFreeSpaceFunction([&](const std::string&, uint64_t* bytes) {
            *bytes = calls++ == 0 ? row.free : kHuge;
            return platform::Status();
        });
        EXPECT_EQ(Clone({Destination()}, media_.path()), "");
        EXPECT_EQ(sink_.errors, std::vector<std::string>{"Cloner Error: Not enough disk space on " +
                                                         media_.path() + ". " + row.figures});
    }
}

TEST_F(CLKClonerTest, TheImportersLackOfSpaceIsAWarningAndTheNextAlbumFollows) {
    Source(libraryOf({kFirst, kSecond}));
    int calls = 0;  // the cloner's check, then the importer's for First, then for Second
    platform::SetFreeSpaceFunction([&](const std::string&, uint64_t* bytes) {
        *bytes = ++calls == 2 ? 10 : kHuge;
        return platform::Status();
    });
    const std::string destination = Destination();
    EXPECT_EQ(Clone({destination}, media_.path()), "");
    ASSERT_EQ(sink_.warnings.size(), 1u);
    EXPECT_EQ(sink_.warnings[0].rfind("Importer Error: Not enough space, ", 0), 0u) << sink_.warnings[0];
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({kSecond}), destinations_[0]->library()),
              std::vector<std::string>{});
    EXPECT_TRUE(EntryNames(media_.path()).empty());
}

TEST_F(CLKClonerTest, AFailedAlbumIsAnErrorAndTheNextAlbumFollows) {
    Source(libraryOf({kFirst, kSecond}));
    const std::string destination =
        Destination(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::DropMidTransfer, 0, 1, 500}}));
    EXPECT_EQ(Clone({destination}, media_.path()), "");
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0].rfind("Cloner Error: Failed to clone the album.\r\n\tExporter Error: Failed to "
                                    "export album First.\r\n\tOrvo Server Error: Failed to add track 'T1' on "
                                    "album 'First'.\r\n\t",
                                    0),
              0u)
        << sink_.errors[0];
    EXPECT_TRUE(HasReasonLayout(sink_.errors[0]));  // the socket's failure on one line of its own
    // First was removed again from the destination; Second arrived whole.
    EXPECT_EQ(orvosim::compareLibraries(libraryOf({kSecond}), destinations_[0]->library()),
              std::vector<std::string>{});
    EXPECT_TRUE(EntryNames(media_.path()).empty());
}

TEST_F(CLKClonerTest, OneDestinationHasTheExporterAndMoreTheMultipleExporter) {
    const SimLibrary lib = libraryOf({kFirst, kSecond});
    Source(lib);
    const std::vector<std::string> expected = {
        "I Cloner: Orvo Server Clone Utility Starting.", "I Cloner: 2 albums will be cloned.",
        "I Cloner: Cloning 1 of 2 'First'.", "I Cloner: Cloning 2 of 2 'Second'."};
    for (size_t count : {1u, 2u}) {
        SCOPED_TRACE(count);
        sink_.lines.clear();
        destinations_.clear();
        std::vector<std::string> addresses;
        for (size_t d = 0; d < count; ++d) addresses.push_back(Destination());
        EXPECT_EQ(Clone(addresses, media_.path()), "");
        EXPECT_EQ(ClonerLines(), expected);
        EXPECT_EQ(sink_.Lines("I Multi Exporter: Connecting to destinations.").size(), count == 1 ? 0u : 1u);
        for (orvosim::SimServer* server : destinations_)
            EXPECT_EQ(orvosim::compareLibraries(lib, server->library()), std::vector<std::string>{});
    }
    EXPECT_TRUE(sink_.errors.empty());
}

TEST_F(CLKClonerTest, NothingToCloneWhenTheDestinationHoldsEveryAlbum) {
    const SimLibrary lib = libraryOf({kFirst, {"Plain", ""}});
    Source(lib);
    const std::string destination = Destination(lib);
    EXPECT_EQ(Clone({destination}, media_.path(), true), "");
    EXPECT_EQ(ClonerLines(), (std::vector<std::string>{"I Cloner: Orvo Server Clone Utility Starting.",
                                                       "I Cloner: 0 albums will be cloned."}));
    EXPECT_EQ(Count(*destinations_[0], "CreateAlbumRequest"), 0);
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 0);
}

TEST_F(CLKClonerTest, FailuresBeforeTheAlbumsEndTheCommand) {
    Source(libraryOf({kFirst}));
    const std::string refusing = RefusingAddress(), other = RefusingAddress();
    const std::string good = Destination();
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> destinations;
        std::string text;  // the start of the exception's text
    } rows[] = {
        {"source", refusing, {good}, "Importer Error: Failed to connect to Orvo Server " + refusing + "."},
        {"the one destination",
         source_->options().address,
         {refusing},
         "Exporter Error: Failed to connect to Orvo Server " + refusing + "."},
        {"every destination",
         source_->options().address,
         {refusing, other},
         "Multi Exporter Error: All destinations have failed to be connected to."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CLKCloner cloner(sink_);
        cloner.SetSource(row.source);
        cloner.SetDestinations(row.destinations);
        cloner.SetTempPath(media_.path());
        std::string text;
        try {
            cloner.Run();
        } catch (const CPellaxException& e) {
            text = e.GetMessage();
        }
        EXPECT_EQ(text.rfind(row.text, 0), 0u) << text;
    }
    EXPECT_EQ(Count(*destinations_[0], "CreateAlbumRequest"), 0);
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 0);
}

// A server that stops answering (a process stopped, a machine frozen) costs its time-out once: a
// source, or the one destination, ends the clone with its failure; one of several destinations is
// left out with a warning naming it and the run marked unfinished, and the others go on; the last
// of them left out ends the clone. The server left out is not connected to again.
TEST_F(CLKClonerTest, AServerThatStopsAnsweringCostsItsTimeOutOnce) {
    constexpr int kTimeOutMs = 300;
    const SocketTimeout shortened(kTimeOutMs);
    CLKSettings::Get().requestWaitMs = kTimeOutMs;
    CLKSettings::Get().transferPollMs = kTimeOutMs;
    const AlbumPlan third{"Third", "cd03"};
    const orvosim::FaultRule hangAtSecond{RequestKind::CreateAlbum, FaultAction::Hang, 1};
    const struct {
        const char* name;
        orvosim::FaultPlan sourceFaults;
        std::vector<orvosim::FaultPlan> destinationFaults;
        std::string text;                   // of the exception that ends the clone, as it begins
        std::vector<std::string> warnings;  // the lost destinations named, by position
        std::vector<size_t> held;           // albums on each destination at the end
        int fetched;                        // track files asked of the source
    } rows[] = {
        {"the one destination",
         {},
         {Faults({hangAtSecond})},
         "Exporter Error: Failed to export album Second.",
         {},
         {1},
         4},
        {"one of two destinations", {}, {Faults({hangAtSecond}), {}}, "", {"0"}, {1, 3}, 6},
        {"both destinations",
         {},
         {Faults({hangAtSecond}), Faults({hangAtSecond})},
         "Multi Exporter Error: All destinations have failed to be connected to.",
         {"0", "1"},
         {1, 1},
         4},
        {"the source",
         Faults({{RequestKind::TrackFile, FaultAction::Hang, 2}}),
         {{}},
         "Importer Error: Failed to import album 'Second'.",
         {},
         {1},
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        destinations_.clear();
        source_ = Start(libraryOf({kFirst, kSecond, third}), row.sourceFaults);
        ASSERT_NE(source_, nullptr);
        std::vector<std::string> addresses;
        for (const orvosim::FaultPlan& faults : row.destinationFaults)
            addresses.push_back(Destination(SimLibrary(), faults));
        const auto start = std::chrono::steady_clock::now();
        const std::string text = Clone(addresses, media_.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8 * kTimeOutMs + 2000));
        EXPECT_EQ(text.substr(0, row.text.size()), row.text) << text;
        std::vector<std::string> lost;
        for (size_t d = 0; d < addresses.size(); ++d) {
            const std::string named =
                "Multi Exporter: The destination " + addresses[d] + " has stopped answering.";
            for (const std::string& w : sink_.warnings) {
                if (w.rfind(named, 0) != 0) continue;
                lost.push_back(std::to_string(d));
                // Why, in the operator's words: the album's creation got no answer in time.
                const std::string why = "\r\n\tThe server did not answer in time.";
                EXPECT_EQ(w.substr(w.size() - std::min(w.size(), why.size())), why) << w;
                EXPECT_TRUE(HasReasonLayout(w));
            }
        }
        EXPECT_EQ(lost, row.warnings);
        EXPECT_EQ(sink_.unfinished, !row.warnings.empty());
        EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
        for (size_t d = 0; d < destinations_.size(); ++d) {
            EXPECT_EQ(destinations_[d]->library().albums.size(), row.held[d]) << d;
            if (row.warnings.empty() || row.warnings.front() != std::to_string(d)) continue;
            // No connection after the one that hung: the filter's, the first album's, the second's.
            EXPECT_EQ(Count(*destinations_[d], "<connect>"), 1 + 2 + 1) << d;
        }
        EXPECT_EQ(Count(*source_, "TrackFileRequest"), row.fetched);
        EXPECT_TRUE(EntryNames(media_.path()).empty());
        for (const auto& server : servers_) server->stop();
    }
}

// A destination that stops answering at the end of an album's changes (the transfer connection's
// close) is lost there, at its first time-out: the album is named as left on it, and no further
// album is fetched for it; with another destination, that one goes on.
TEST_F(CLKClonerTest, AHangAtTheEndOfAnAlbumsChangesLosesTheDestinationAtOnce) {
    constexpr int kTimeOutMs = 300;
    const SocketTimeout shortened(kTimeOutMs);
    CLKSettings::Get().requestWaitMs = kTimeOutMs;
    CLKSettings::Get().transferPollMs = kTimeOutMs;
    const struct {
        const char* name;
        size_t destinations;
        std::string text;  // of the exception that ends the clone, as it begins
        int fetched;       // track files asked of the source
    } rows[] = {
        {"the one destination", 1, "Exporter Error: Failed to export album First.", 2},
        {"one of two", 2, "", 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        destinations_.clear();
        source_ = Start(libraryOf({kFirst, kSecond, {"Third", "cd03"}}));
        ASSERT_NE(source_, nullptr);
        std::vector<std::string> addresses = {
            Destination(SimLibrary(), Faults({{RequestKind::EndChanges, FaultAction::Hang}}))};
        if (row.destinations == 2) addresses.push_back(Destination());
        EXPECT_EQ(Clone(addresses, media_.path()).substr(0, row.text.size()), row.text);
        EXPECT_EQ(
            sink_.Lines("W Exporter: Album 'First' stays on Orvo Server " + addresses[0] +
                        " as far as it was sent, and may be incomplete there."),
            std::vector<std::string>(1, "W Exporter: Album 'First' stays on Orvo Server " + addresses[0] +
                                            " as far as it was sent, and may be incomplete there."));
        EXPECT_TRUE(sink_.unfinished);
        EXPECT_EQ(Count(*source_, "TrackFileRequest"), row.fetched);
        EXPECT_EQ(Count(*destinations_[0], "EndChangesMessage"), 1);
        if (row.destinations == 2) {
            EXPECT_EQ(destinations_[1]->library().albums.size(), 3u);
        }
        EXPECT_TRUE(EntryNames(media_.path()).empty());
        for (const auto& server : servers_) server->stop();
    }
}

// Ctrl-C that ends a wait on a destination (an upload it stopped answering in) asks that
// destination nothing more: the clean-up does not reconnect to it, the clone ends at once as the
// user's abort, and a warning names the album left there. Not before the full request wait.
TEST_F(CLKClonerTest, AnAbortThatEndsAWaitOnADestinationAsksItNothingMore) {
    CLKSettings::Get().requestWaitMs = 20000;
    sink_.abortAt = "Exporter: Sending 1 of 2";
    sink_.abortAfterMs = 200;
    Source(libraryOf({kFirst, kSecond}));
    const std::string address =
        Destination(SimLibrary(), Faults({{RequestKind::AddTrack, FaultAction::Hang}}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Clone({address}, media_.path()), "Exporter Error: Export has been aborted.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
    EXPECT_EQ(sink_.warnings,
              std::vector<std::string>{"Exporter: Album 'First' stays on Orvo Server " + address +
                                       " as far as it was sent, and may be incomplete there."});
    EXPECT_TRUE(sink_.Lines("I Exporter: Removing albums").empty());
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 2);
    EXPECT_TRUE(EntryNames(media_.path()).empty());
}

// Ctrl-C between two albums (once the first has been sent) begins no further album.
TEST_F(CLKClonerTest, AnAbortBetweenAlbumsBeginsNoOther) {
    sink_.abortAtEnd = 4;  // the first album's two downloads and two uploads
    Source(libraryOf({kFirst, kSecond}));
    const std::string address = Destination();
    EXPECT_EQ(Clone({address}, media_.path()), "Importer Error: Import has been aborted.");
    EXPECT_EQ(ClonerLines(), (std::vector<std::string>{"I Cloner: Orvo Server Clone Utility Starting.",
                                                       "I Cloner: 2 albums will be cloned.",
                                                       "I Cloner: Cloning 1 of 2 'First'."}));
    EXPECT_EQ(Count(*source_, "TrackFileRequest"), 2);
    EXPECT_EQ(TrackNames(destinations_[0]->library(), "First"), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
}

// Ctrl-C while the clone waits for a server (a request never answered, a server kept in standby)
// ends the wait at once and the clone as the user's abort, with no error for an album.
TEST_F(CLKClonerTest, TheUsersAbortEndsAnyWait) {
    CLKSettings::Get().trackListWaitMs = 20000;
    CLKSettings::Get().standbyLimitMs = 20000;
    const struct {
        const char* name;
        orvosim::FaultPlan sourceFaults;
        orvosim::FaultPlan destinationFaults;
        size_t destinations;
        const char* at;  // the message the abort follows, 200 ms later
        std::string text;
    } rows[] = {
        {"a track list never answered",
         Faults({{RequestKind::AlbumTracks, FaultAction::NoReply}}),
         {},
         1,
         "Importer: Getting info.",
         "Importer Error: Import has been aborted."},
        {"a source kept in standby",
         Faults({}, 1000000),
         {},
         1,
         "Importer: Ensuring",
         "Importer Error: Import has been aborted."},
        {"a destination's answer that never comes",
         {},
         Faults({{RequestKind::CheckCddb, FaultAction::NoReply}}),
         2,
         "Exporter: Creating album 'First'",
         "Multi Exporter Error: Multiple export has been aborted."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        sink_.abortAt = row.at;
        sink_.abortAfterMs = 200;
        destinations_.clear();
        source_ = Start(libraryOf({kFirst, kSecond}), row.sourceFaults);
        ASSERT_NE(source_, nullptr);
        std::vector<std::string> addresses;
        for (size_t d = 0; d < row.destinations; ++d)
            addresses.push_back(Destination(SimLibrary(), row.destinationFaults));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Clone(addresses, media_.path()), row.text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // not a wait's end
        EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
        EXPECT_TRUE(sink_.warnings.empty()) << sink_.warnings.front();
        EXPECT_TRUE(EntryNames(media_.path()).empty());
        for (const auto& server : servers_) server->stop();
    }
}

// The abort leaves no file in the temp folder, and later albums are not attempted; an album half
// written is left on the destination, asked nothing more, and named.
TEST_F(CLKClonerTest, TheUsersAbortEndsTheClone) {
    const struct {
        const char* name;
        size_t destinations;
        const char* at;
        std::string text;  // of the exception that ends the command
        std::vector<std::string> errors;
        int fetched;  // track files asked of the source: none of Second's
    } rows[] = {
        {"while fetching", 1, "Importer: Getting 2 of 2", "Importer Error: Import has been aborted.", {}, 1},
        {"while sending to the one destination",
         1,
         "Exporter: Sending 2 of 2",
         "Exporter Error: Export has been aborted.",
         {},
         2},
        // The multiple exporter's abort ends the command too: no album Error, no next album.
        {"while sending to one of two",
         2,
         "Exporter: Sending 2 of 2",
         "Multi Exporter Error: Multiple export has been aborted.",
         {},
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        sink_.abortAt = row.at;
        destinations_.clear();
        Source(libraryOf({kFirst, kSecond}));
        std::vector<std::string> addresses;
        for (size_t d = 0; d < row.destinations; ++d) addresses.push_back(Destination());
        EXPECT_EQ(Clone(addresses, media_.path()), row.text);
        EXPECT_EQ(sink_.errors, row.errors);
        const bool sending = row.fetched == 2;  // First was created on the destination the abort met
        EXPECT_EQ(sink_.warnings.size(), sending ? 1u : 0u);
        for (orvosim::SimServer* server : destinations_) EXPECT_EQ(Count(*server, "DELETE"), 0);
        EXPECT_EQ(destinations_.front()->library().albums.size(), sending ? 1u : 0u);
        EXPECT_EQ(Count(*source_, "TrackFileRequest"), row.fetched);
        EXPECT_TRUE(EntryNames(media_.path()).empty());
    }
}

}  // namespace
