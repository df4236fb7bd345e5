/*
 * Tests file transfer on the player-message port in both directions, against a simulated server
 * that holds held.bin. An upload is a FileMessage with a name and size, then FileData chunks (a
 * length, then the bytes); the server acknowledges once the announced size has arrived. A download
 * answers a FileRequest with a FileMessage, then chunks cut at the configured chunk size, and the
 * client acknowledges them. Each test sends through client_, reads the replies in order with the
 * fixture's readers, and then checks the server's library.
 */
#include "PmFileExchange.h"

#include <gtest/gtest.h>

#include "PmFixture.h"

namespace {

using namespace orvosim;
using namespace simtest;

class PmFileExchangeTest : public PmFixture {
  protected:
    // A chunk size of 4 makes the 10-byte held.bin go out as 4, 4 and 2 bytes, which the download
    // test expects.
    void SetUp() override {
        SimLibrary lib = smallLibrary();
        lib.files["held.bin"] = "0123456789";
        SimOptions options;
        options.chunkSize = 4;
        serve(lib, FaultPlan(), options);
    }
    std::string stored(const std::string& name) {
        const SimLibrary lib = server_->library();
        auto it = lib.files.find(name);
        return it == lib.files.end() ? "<none>" : it->second;
    }
};

TEST_F(PmFileExchangeTest, ReceivesAFileInChunksAndAcknowledgesIt) {
    // Seven bytes are announced and sent as 4 then 3, so the Ack comes only after the second chunk
    // completes the size.
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("new.bin").u32(7).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4).raw("abcd").bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(3).raw("efg").bytes()));
    EXPECT_EQ(header().type, pm::kAck);
    EXPECT_EQ(stored("new.bin"), "abcdefg");
    // An empty file is acknowledged at once.
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("empty.bin").u32(0).bytes()));
    EXPECT_EQ(header().type, pm::kAck);
    EXPECT_EQ(stored("empty.bin"), "");
}

TEST_F(PmFileExchangeTest, SendsAHeldFileAnnouncedAndInChunks) {
    ASSERT_TRUE(client_.send(message(pm::kFileRequest).str("held.bin").u32(0).bytes()));
    const PmHeader h = header();
    EXPECT_EQ(h.type, pm::kFileMessage);
    EXPECT_EQ(h.rev, 2);
    EXPECT_EQ(str(), "held.bin");
    EXPECT_EQ(u32(), 10u);
    EXPECT_EQ(chunks(10), (std::vector<std::string>{"0123", "4567", "89"}));
    // After the client's Ack, a plain request still gets its own reply, so no download bytes were
    // left unread.
    ASSERT_TRUE(client_.send(message(pm::kAck).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFreeSpaceRequest).bytes()));
    EXPECT_EQ(header().type, pm::kFreeSpaceReply);  // still in step
}

TEST_F(PmFileExchangeTest, AFileItDoesNotHoldIsAnErrorReply) {
    ASSERT_TRUE(client_.send(message(pm::kFileRequest).str("absent.bin").u32(0).bytes()));
    EXPECT_EQ(header().type, pm::kErrorReply);
    EXPECT_EQ(u32(), kNoSuchFileCode);
    EXPECT_EQ(str(), kNoSuchFileText);
}

TEST_F(PmFileExchangeTest, AnAbortedUploadKeepsNothingAndTheConnection) {
    // Announces 8 bytes over an existing file but sends only 4 before aborting, so the old ten
    // bytes must survive.
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("held.bin").u32(8).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4).raw("abcd").bytes()));
    ASSERT_TRUE(client_.send(message(pm::kAbort).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFreeSpaceRequest).bytes()));
    EXPECT_EQ(header().type, pm::kFreeSpaceReply);
    EXPECT_EQ(stored("held.bin"), "0123456789");
}

TEST_F(PmFileExchangeTest, AChunkLongerThanTheFileEndsTheConnection) {
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("new.bin").u32(3).bytes()));
    // A 4-byte chunk against 3 announced bytes overruns the file, so the server closes the
    // connection instead of storing anything.
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4).raw("abcd").bytes()));
    EXPECT_TRUE(client_.waitClosed());
    EXPECT_EQ(stored("new.bin"), "<none>");
}

}  // namespace
