// The Clean command against simulated servers: every album of every destination deleted, failed
// deletions and unreachable destinations reported while the work goes on, and the user's abort.
#include "commands/CLKCleaner.h"

#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "GWLog.h"
#include "commands/CLKCleanerException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;

// Three albums: "Album 0001 <Live>...", "Café 0002 ..." and "Album 0003: A/B? ...", by display name.
orvosim::SimLibrary Three() {
    return orvosim::generateLibrary({3, 1, 16});
}

// Each Address or RefusingAddress call adds one simulated server to servers_ in call order, so
// servers_[i] is the i-th destination a test made; the indexes below rely on this.
class CLKCleanerTest : public EngineTest {
  protected:
    // Cleans addresses; the code of the CLKCleanerException that left, 0 when none did.
    int Clean(const std::vector<std::string>& addresses) {
        CLKCleaner cleaner(sink_);
        cleaner.SetDestinations(addresses);
        // The cleaner is local, so each call starts with no state left from an earlier Run; its
        // messages go to sink_.lines and its errors to sink_.errors.
        return CodeOf<CLKCleanerException>([&] { cleaner.Run(); });
    }
    // The cleaner's own messages: infos, warnings and errors that start with "Cleaner".
    std::vector<std::string> CleanerLines() const {
        std::vector<std::string> out;
        for (const std::string& line : sink_.lines) {
            // Position 0 holds the level letter, so the test starts at 1: "I Cleaner: Found 3
            // albums." yields " Cleaner:" there and is kept, while "I Importer: Requesting
            // albums." is dropped.
            if (line.compare(1, 9, " Cleaner:") == 0 || line.compare(1, 15, " Cleaner Error:") == 0)
                out.push_back(line);
        }
        return out;
    }
    // Expected deletion lines in library order, built through CAlbum::GetDisplayName so the test
    // does not depend on how titles with odd characters are displayed.
    static std::vector<std::string> Deleting(const orvosim::SimLibrary& lib) {
        std::vector<std::string> lines;
        for (const orvosim::SimAlbum& album : lib.albums) {
            CAlbum a;
            a.SetTitle(album.title);
            lines.push_back("I Cleaner: Deleting album - " + a.GetDisplayName() + ".");
        }
        return lines;
    }

    EngineSink sink_;
};

TEST_F(CLKCleanerTest, EveryAlbumOfEveryDestinationIsDeleted) {
    const orvosim::SimLibrary lib = Three();
    // The empty library sits between two full ones, so the run must go on past a destination with
    // nothing to delete.
    const std::string first = Address(lib), empty = Address(orvosim::SimLibrary()), second = Address(lib);
    EXPECT_EQ(Clean({first, empty, second}), 0);

    std::vector<std::string> expected = {"I Cleaner: Orvo Server Clean Utility has started."};
    for (const std::string& address : {first, empty, second}) {
        const bool holds = address != empty;
        expected.push_back("I Cleaner: Conencting to " + address + ".");
        expected.push_back("I Cleaner: Getting album information.");
        expected.push_back(std::string("I Cleaner: Found ") + (holds ? "3" : "0") + " albums.");
        if (holds) {
            for (const std::string& line : Deleting(lib)) expected.push_back(line);
        }
    }
    EXPECT_EQ(CleanerLines(), expected);
    // Every server ends with no albums, the empty one included.
    for (const auto& server : servers_) EXPECT_TRUE(server->library().albums.empty());
    EXPECT_TRUE(sink_.errors.empty());
    // A destination without albums gets no connection for deletions: one start-up exchange only.
    EXPECT_EQ(Count(*servers_[1], "WHO"), 1);
    // A destination that holds albums takes two exchanges: the start-up one and the one for the
    // deletion connection.
    EXPECT_EQ(Count(*servers_[0], "WHO"), 2);
}

TEST_F(CLKCleanerTest, AFailedDeletionIsAnErrorAndTheNextAlbumFollows) {
    const orvosim::SimLibrary lib = Three();
    // Only the second album's deletion fails, as the single error and the one album left show.
    const std::string address = Address(lib, Faults({{RequestKind::DeleteAlbum, FaultAction::Error, 1, 1}}));
    // Code 0: the failed deletion is reported, but no exception ends the run.
    EXPECT_EQ(Clean({address}), 0);
    CAlbum second;
    second.SetTitle(lib.albums[1].title);
    EXPECT_EQ(
        sink_.errors,
        std::vector<std::string>{
            "Cleaner: Failed to delete the album.\r\n\tOrvo Server Error: "
            "Failed to delete album '" +
            lib.albums[1].title +
            "'.\r\n\tThe transaction failed with the following error : <ERROR> 5 05 Simulated failure."});
    const orvosim::SimLibrary left = servers_[0]->library();
    // The first and third albums are gone, so deletion went on after the failure.
    ASSERT_EQ(left.albums.size(), 1u);
    EXPECT_EQ(left.albums[0].title, lib.albums[1].title);
}

TEST_F(CLKCleanerTest, ADestinationThatCannotBeCleanedIsAnErrorAndTheNextFollows) {
    const orvosim::SimLibrary lib = Three();
    const std::string refusing = RefusingAddress();
    // The failed cache open makes the album list unavailable, giving the "not listed" case.
    const std::string unlisted = Address(lib, Faults({{RequestKind::CacheOpen, FaultAction::Error}}));
    // The importer reads two settings; the third read is the deletion connection's.
    const std::string uninitialised =
        Address(lib, Faults({{RequestKind::ConfigRead, FaultAction::Error, 2, 1}}));
    const std::string good = Address(lib);
    // Three of four destinations fail, yet the run still ends with code 0.
    EXPECT_EQ(Clean({refusing, unlisted, uninitialised, good}), 0);

    // Each error names the destination, then gives the failure's text.
    const struct {
        const char* name;
        std::string address, reason;  // the reason as a pattern
    } rows[] = {
        {"unreachable", refusing,
         "Importer Error: Failed to connect to Orvo Server " + refusing + "\\.\r\n\t[^]+"},
        {"not listed", unlisted,
         "Importer Error: Failed to retrieve album info\\.\r\n\tOrvo Server Error: Failed to get album "
         "list\\.[^]+"},
        {"not initialised", uninitialised, "Gateway[^]+"},
    };
    // Errors come in destination order; the good destination adds none, so index i matches
    // rows[i].
    ASSERT_EQ(sink_.errors.size(), std::size(rows)) << ::testing::PrintToString(sink_.errors);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string& error = sink_.errors[i];
        const std::string named = "Cleaner: Failed to connect to " + rows[i].address + ".\r\n\t";
        // rfind at position 0 tests that the error starts with the named prefix.
        ASSERT_EQ(error.rfind(named, 0), 0u) << error;
        EXPECT_TRUE(std::regex_match(error.substr(named.size()), std::regex(rows[i].reason))) << error;
        EXPECT_NE(error.substr(error.size() - 3), "\r\n.") << error;
    }
    // The failed destinations keep all 3 albums; only the last one is emptied.
    EXPECT_EQ(servers_[1]->library().albums.size(), 3u);
    EXPECT_EQ(servers_[2]->library().albums.size(), 3u);
    EXPECT_TRUE(servers_[3]->library().albums.empty());
}

TEST_F(CLKCleanerTest, TheUsersAbortEndsTheClean) {
    const orvosim::SimLibrary lib = Three();
    CAlbum second;
    second.SetTitle(lib.albums[1].title);
    const struct {
        const char* name;
        std::string at;
        size_t left;  // albums left on the first destination
    } rows[] = {
        {"at a message of the cleaner", "Cleaner: Deleting album - " + second.GetDisplayName(), 2},
        {"at a message of the importer", "Importer: Requesting albums.", 3},
        {"at the cleaner's last message", "Cleaner: Found", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh sink per row keeps earlier lines and abort points out; servers_ keeps growing,
        // so each row checks only its last two servers.
        sink_ = EngineSink();
        sink_.abortAt = row.at;
        const std::string first = Address(lib), next = Address(lib);
        // Code 1 is the code of the CLKCleanerException that the abort raises.
        EXPECT_EQ(Clean({first, next}), 1);
        EXPECT_EQ(servers_[servers_.size() - 2]->library().albums.size(), row.left);
        EXPECT_EQ(servers_.back()->transcript().size(), 0u);  // the next destination is left alone
    }
}

TEST_F(CLKCleanerTest, TheAlbumsToGoAreCountedInTheLibraryLogAtDebugLevel) {
    std::ostringstream log;
    GWLog& logger = *GWLogSingleton::instance();
    // Debug output is sent to the string stream, then options and output are set back so later
    // tests do not log.
    logger.SetOptions("d");
    logger.SetOutput(&log);
    const std::string address = Address(Three());
    EXPECT_EQ(Clean({address}), 0);
    logger.SetOptions("none");
    logger.SetOutput(&std::cerr);

    std::vector<std::string> counts;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Keeps the text after the "<...>" prefix and "[Debug] ", e.g. "3 Albums to go".
        if (std::regex_match(line, m, std::regex("<[^>]*>\\[Debug\\] (.* Albums to go)")))
            counts.push_back(m[1]);
    }
    // One line per album, counting down from 3 to 1, so each count includes the album about to be
    // deleted.
    EXPECT_EQ(counts, (std::vector<std::string>{"3 Albums to go", "2 Albums to go", "1 Albums to go"}));
    // These counts reach only the library log, never the sink.
    for (const std::string& line : sink_.lines) EXPECT_EQ(line.find("Albums to go"), std::string::npos);
}

}  // namespace
