#include "connection/CCDRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionFixture.h"
#include "ExceptionCode.h"
#include "RecordGateway.h"
#include "SimCdDrives.h"
#include "connection/CCDRecorderException.h"

namespace {

using orvosim::FaultAction;
using orvosim::FaultPlan;
using orvosim::FaultRule;
using orvosim::RequestKind;

const char* const kUpdatesOn = "STATUS UPDATE= CD= RECORD=ON EVERY=50";
const char* const kRecordStatus = "STATUS CD=1 RECORD=";
const char* const kRecordDisc = "RECORD CD=1";

// The code of what f threw (0: nothing), its text in *text.
template <typename F>
int Code(F f, std::string* text = nullptr) {
    return CodeOf<CCDRecorderException>(f, text);
}

TEST(CCDRecorderAttach, ListensToTheGatewayAttachedOnly) {
    RecordGateway first(nullptr, 1), second(nullptr, 2);
    auto recorder = std::make_unique<CCDRecorder>();
    recorder->Attach(&first);
    EXPECT_EQ(first.listener(), recorder.get());
    recorder->Attach(&second);  // another drive: the first one no longer calls it
    EXPECT_EQ(first.listener(), nullptr);
    EXPECT_EQ(second.listener(), recorder.get());
    recorder->Attach(nullptr);
    EXPECT_EQ(second.listener(), nullptr);
    EXPECT_EQ(recorder->GetRecordGateway(), nullptr);

    recorder->Attach(&first);
    recorder.reset();  // a recorder going away unregisters too
    EXPECT_EQ(first.listener(), nullptr);
}

class CCDRecorderTest : public ConnectionTest {
  protected:
    // A library with drives, a disc of tracks tracks in drive 1 (none for 0); its album id in disc_.
    orvosim::SimLibrary WithDisc(uint32_t drives, uint32_t tracks) {
        orvosim::SimLibrary lib = Library();
        lib.cdDrives = drives;
        if (tracks > 0) disc_ = orvosim::loadAudioCd(lib, 1, "Abbey", "B", tracks);
        return lib;
    }
    // Connects and initialises with everything wanted.
    // A fresh connection (a server lost on the one before is not lost on it), initialised.
    void Open() {
        Renew();
        connection_.Connect(Host(), 6789, false);
        connection_.Initialise(true, true, true, true);
    }
    CCDRecorder& Recorder() { return connection_.GetCDRecorder(); }
    // Waits (bounded) until the server has seen text.
    bool Saw(const std::string& text) {
        for (int waited = 0; waited < 5000; waited += 5) {
            if (Count(text) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    uint32_t disc_ = 0;
};

TEST_F(CCDRecorderTest, InitialiseAttachesTheCurrentDriveWhenDrivesAreWanted) {
    Serve(WithDisc(2, 0));
    connection_.Connect(Host(), 6789, false);
    connection_.Initialise(false, false, true, true);
    EXPECT_EQ(Recorder().GetRecordGateway(), nullptr);
    Open();
    RecordGateway* rg = Recorder().GetRecordGateway();
    ASSERT_NE(rg, nullptr);
    EXPECT_EQ(rg->drive(), 1);
    EXPECT_EQ(rg->listener(), &Recorder());
}

TEST_F(CCDRecorderTest, RecordsTheWholeDiscAndFollowsItsState) {
    Serve(WithDisc(1, 2));
    Open();
    EXPECT_EQ(Recorder().GetRecordState(), CD_STOPPED);
    Recorder().StartRecording();
    ASSERT_TRUE(Saw(kRecordDisc));
    EXPECT_EQ(Recorder().GetRecordState(), CD_RECORDING);

    // The simulated recording moves on by one track with every request, so it ends within a few
    // reads; each read switches the updates on and the gateway then asks for the record state.
    int state = CD_RECORDING;
    for (int read = 0; read < 10 && state == CD_RECORDING; ++read) state = Recorder().GetRecordState();
    EXPECT_EQ(state, CD_STOPPED);
    const orvosim::SimLibrary lib = sim_->library();
    const orvosim::SimAlbum* album = lib.findAlbum(disc_);
    ASSERT_NE(album, nullptr);
    for (const orvosim::SimTrack& t : album->tracks) EXPECT_TRUE(t.hasMedia) << t.name;
    EXPECT_EQ(Count(kRecordDisc), 1);
    EXPECT_GE(Count(kUpdatesOn), 3);
    EXPECT_GE(Count(kRecordStatus), 1);
}

TEST_F(CCDRecorderTest, ServerWithoutDrivesLeavesTheRecorderUnattached) {
    Serve(WithDisc(0, 0));
    Open();
    EXPECT_EQ(Recorder().GetRecordGateway(), nullptr);
    const size_t asked = Requests().size();
    EXPECT_EQ(Recorder().GetRecordState(), 1);
    EXPECT_NO_THROW(Recorder().StartRecording());
    EXPECT_EQ(Requests().size(), asked);  // nothing was sent
}

TEST_F(CCDRecorderTest, FailedUpdatesRequestFailsWithTheInnerText) {
    struct Row {
        const char* name;
        FaultAction action;
        bool start;  // StartRecording, else GetRecordState
        int code;
        const char* inner;
    };
    const char* const refused =
        "The transaction failed with the following error : <ERROR> 5 05 Simulated failure.";
    const char* const timedOut = "Transaction Error: The transaction timed out after 0 seconds.";
    for (const Row& row : {Row{"start, refused", FaultAction::Error, true, 1, refused},
                           Row{"start, no reply", FaultAction::NoReply, true, 1, timedOut},
                           Row{"state, refused", FaultAction::Error, false, 2, refused},
                           Row{"state, no reply", FaultAction::NoReply, false, 2, timedOut}}) {
        SCOPED_TRACE(row.name);
        Serve(WithDisc(1, 2), Faults({{RequestKind::RecUpdates, row.action}}));
        Open();
        CLKSettings::Get().requestWaitMs = 200;
        std::string text;
        EXPECT_EQ(
            Code([&] { row.start ? Recorder().StartRecording() : void(Recorder().GetRecordState()); }, &text),
            row.code);
        EXPECT_EQ(text, std::string("\r\n\t") + row.inner);  // the recorder's own texts are empty
        EXPECT_EQ(Count(kRecordDisc), 0);                    // nothing is recorded after a failure
        CLKSettings::Get().requestWaitMs = 5000;
        connection_.Disconnect();
        sim_->stop();
    }
}

TEST_F(CCDRecorderTest, DisconnectDetachesTheRecorder) {
    Serve(WithDisc(1, 2));
    Open();
    ASSERT_NE(Recorder().GetRecordGateway(), nullptr);
    connection_.Disconnect();
    EXPECT_EQ(Recorder().GetRecordGateway(), nullptr);  // nothing points into the deleted gateway
    EXPECT_EQ(Recorder().GetRecordState(), 1);
    EXPECT_NO_THROW(Recorder().StartRecording());
    EXPECT_EQ(Count(kRecordDisc), 0);
}

TEST_F(CCDRecorderTest, LateReplyOfAClosedConnectionNeverAnswersTheNextOne) {
    // The first updates request's wait ends at the user's abort and its acknowledgement comes after
    // that; every later one is not answered at all.
    FaultRule late{RequestKind::RecUpdates, FaultAction::Late, 0, 1};
    late.lateMs = 300;
    Serve(WithDisc(1, 2), Faults({late, {RequestKind::RecUpdates, FaultAction::NoReply, 1}}));
    Open();
    CLKSettings::Get().requestWaitMs = 100;
    bool aborted = true;
    const LentAbort lent(connection_, [&] { return aborted; });
    EXPECT_EQ(Code([&] { Recorder().GetRecordState(); }), 2);
    aborted = false;
    ASSERT_TRUE(Saw(kRecordStatus));  // the late acknowledgement has reached the recorder

    // The same requests again on the same connection object: command ids start over. Only the
    // updates request waits 100 ms; the opening exchange may take longer on a busy machine.
    CLKSettings::Get().requestWaitMs = kRequestWaitMs;
    connection_.Connect(Host(), 6789, false);
    connection_.Initialise(true, true, true, true);
    CLKSettings::Get().requestWaitMs = 100;
    std::string text;
    EXPECT_EQ(Code([&] { Recorder().GetRecordState(); }, &text), 2);
    EXPECT_EQ(text, "\r\n\tTransaction Error: The transaction timed out after 0 seconds.");
}

}  // namespace
