// The Verify command against simulated servers: albums keyed by CDDB id, the warnings for albums
// missing or different in id order, the verdict per destination, and servers that cannot be read.
#include "commands/CLKVerifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExporterFixture.h"
#include "engines/CLKImporterException.h"

namespace {

using orvosim::FaultAction;
using orvosim::RequestKind;
using orvosim::SimLibrary;

// Runs CLKVerifier against servers that the ExporterTest base sets up, and keeps every message the
// run writes in sink_ so that each test can compare the verifier's lines in the order they were
// written.
class CLKVerifierTest : public ExporterTest {
  protected:
    // Verifies destinations against source; the code of the CLKImporterException that left, 0 when
    // none did.
    int Verify(const std::string& source, const std::vector<std::string>& destinations) {
        // A new verifier is made on each call and bound to sink_, so lines from an earlier call
        // stay in sink_ unless the test resets it first.
        CLKVerifier verifier(sink_);
        verifier.SetSource(source);
        verifier.SetDestinations(destinations);
        // Server failures and differences are reported as lines, not thrown, so the tests expect 0
        // here; only the user's abort is expected to return 1.
        return CodeOf<CLKImporterException>([&] { verifier.Run(); });
    }
    // Every message but the importer's.
    std::vector<std::string> VerifierLines() const {
        std::vector<std::string> out;
        for (const std::string& line : sink_.lines) {
            // rfind(prefix, 0) tests only the start of the line. Lines beginning "I Importer:" or
            // "H " are dropped, but importer errors beginning "E Importer Error" are kept, and the
            // unreadable-server test relies on that.
            if (line.rfind("I Importer:", 0) != 0 && line.rfind("H ", 0) != 0) out.push_back(line);
        }
        return out;
    }

    // Tests that loop over rows reset this by assignment, so each row's lines stand alone.
    EngineSink sink_;
};

// The ids sort cd0a < cd0b < cd0c, in the same order as the titles A, B, C, which the id-order
// rows below rely on.
const AlbumPlan kA{"A", "cd0a"}, kB{"B", "cd0b"}, kC{"C", "cd0c"};

TEST_F(CLKVerifierTest, EachDestinationIsHeldAgainstTheSourceByCddbId) {
    AlbumPlan renamed = kB;
    renamed.title = "B renamed";
    // Built from kA, kB, kC in that order, so albums[2] is C; its second track is renamed, and
    // only C is then reported as different.
    SimLibrary changedTrack = libraryOf({kA, kB, kC});
    changedTrack.albums[2].tracks[1].name = "T2 live";
    const struct {
        const char* name;
        std::vector<AlbumPlan> source;
        SimLibrary destination;
        std::vector<std::string> warnings;  // between the start and the verdict
        bool same;
    } rows[] = {
        {"the same albums and more", {kC, kA}, libraryOf({kA, kB, kC}), {}, true},
        {"albums without CDDB id are left out",
         {kA, {"Plain", ""}},
         libraryOf({kA, {"Other", ""}}),
         {},
         true},
        // In id order: cd0a, cd0b, cd0c, whatever the albums' order on the source.
        {"missing albums",
         {kC, kB, kA},
         libraryOf({kB}),
         {"W Verifier: Album A does not exist on %D.", "W Verifier: Album C does not exist on %D."},
         false},
        {"a changed track name",
         {kA, kB, kC},
         changedTrack,
         {"W Verifier: Album C is not the same on %S as it is on %D."},
         false},
        {"a changed title",
         {kA, kB},
         libraryOf({kA, renamed}),
         {"W Verifier: Album B renamed is not the same on %S as it is on %D."},
         false},
        // Of two source albums with one id the later counts.
        {"a repeated id: the later album is there",
         {kA, {"A again", "cd0a"}},
         libraryOf({{"A again", "cd0a"}}),
         {},
         true},
        {"a repeated id: the earlier album is there",
         {{"A again", "cd0a"}, kA},
         libraryOf({{"A again", "cd0a"}}),
         {"W Verifier: Album A again is not the same on %S as it is on %D."},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        // Each row gets new servers: the source holds libraryOf(row.source) and the destination
        // holds the row's library.
        const std::string source = Address(libraryOf(row.source)), destination = Address(row.destination);
        // 0 is expected even in the rows whose verdict is NOT same, because a difference is a
        // message and not an exception.
        EXPECT_EQ(Verify(source, {destination}), 0);
        // Replaces every %S with the source address and every %D with the destination's. For
        // example, "Album A does not exist on %D." becomes "Album A does not exist on " +
        // destination + ".".
        auto fill = [&](std::string text) {
            for (const auto& [key, value] :
                 {std::make_pair("%S", source), std::make_pair("%D", destination)}) {
                for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                    text.replace(at, 2, value);
            }
            return text;
        };
        std::vector<std::string> expected = {"I Verifier: Orvo Server Verify Utility Starting."};
        for (const std::string& w : row.warnings) expected.push_back(fill(w));
        // The two verdicts name the servers in opposite order: the same-verdict puts the source
        // first, and the NOT-same verdict puts the destination first.
        expected.push_back(row.same ? fill("I Verifier: Server %S is the same as Server %D.")
                                    : fill("E Verifier: Server %D is the NOT same as Server %S."));
        EXPECT_EQ(VerifierLines(), expected);
    }
}

TEST_F(CLKVerifierTest, EveryDestinationGetsItsVerdict) {
    const SimLibrary lib = libraryOf({kA, kB});
    // same and also are separate servers holding one library, and lacking is missing B. The
    // expected lines show a verdict for each destination in the given order, and the failure on
    // lacking does not stop the check of also.
    const std::string source = Address(lib), same = Address(lib), lacking = Address(libraryOf({kA})),
                      also = Address(lib);
    EXPECT_EQ(Verify(source, {same, lacking, also}), 0);
    EXPECT_EQ(VerifierLines(),
              (std::vector<std::string>{
                  "I Verifier: Orvo Server Verify Utility Starting.",
                  "I Verifier: Server " + source + " is the same as Server " + same + ".",
                  "W Verifier: Album B does not exist on " + lacking + ".",
                  "E Verifier: Server " + lacking + " is the NOT same as Server " + source + ".",
                  "I Verifier: Server " + source + " is the same as Server " + also + ".",
              }));
}

TEST_F(CLKVerifierTest, WithoutDestinationNothingIsRead) {
    const std::string source = Address(libraryOf({kA}));
    EXPECT_EQ(Verify(source, {}), 0);
    EXPECT_EQ(sink_.lines,
              std::vector<std::string>{"I Verifier: Need more than one destination in order to verify."});
    // servers_[0] is the first server Address created here, the source. With no destination it
    // never received a request.
    EXPECT_TRUE(servers_[0]->transcript().empty());
}

// A server that cannot be reached or listed is an error with the importer's text. Without the
// source's albums nothing is compared; a destination that cannot be read lacks every album.
TEST_F(CLKVerifierTest, AServerThatCannotBeReadIsAnError) {
    const SimLibrary lib = libraryOf({kA, kB});
    const std::string good = Address(lib), refusing = RefusingAddress(),
                      unlisted = Address(lib, Faults({{RequestKind::AlbumTracks, FaultAction::Error, 1}}));
    const std::string refused = "E Importer Error: Failed to connect to Orvo Server " + refusing + ".";
    const struct {
        const char* name;
        std::string source, destination;
        std::vector<std::string> expected;  // line starts, after the start
    } rows[] = {
        {"an unreachable source", refusing, good, {refused}},
        {"a source whose tracks cannot be read",
         unlisted,
         good,
         {"E Importer Error: Failed to retrieve album info."}},
        {"an unreachable destination",
         good,
         refusing,
         {refused, "W Verifier: Album A does not exist on " + refusing + ".",
          "W Verifier: Album B does not exist on " + refusing + ".",
          "E Verifier: Server " + refusing + " is the NOT same as Server " + good + "."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink_ = EngineSink();
        EXPECT_EQ(Verify(row.source, {row.destination}), 0);
        const std::vector<std::string> lines = VerifierLines();
        // lines[0] is the start line, so a row of n expected prefixes needs exactly n + 1 lines.
        // Only the starts are compared because the error lines may carry more text after them.
        ASSERT_EQ(lines.size(), row.expected.size() + 1) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ(lines[i + 1].rfind(row.expected[i], 0), 0u) << lines[i + 1];
    }
}

TEST_F(CLKVerifierTest, TheUsersAbortEndsTheVerify) {
    const SimLibrary lib = libraryOf({kA});
    const std::string source = Address(lib), destination = Address(lib);
    // The sink aborts at this importer message. Verify then returns 1, the destination
    // (servers_[1]) is never asked for anything, and no verdict line is written.
    sink_.abortAt = "Importer: Requesting albums.";
    EXPECT_EQ(Verify(source, {destination}), 1);
    EXPECT_TRUE(servers_[1]->transcript().empty());
    EXPECT_EQ(sink_.Lines("I Verifier: Server").size(), 0u);
}

}  // namespace
