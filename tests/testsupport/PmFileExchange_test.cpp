#include "PmFileExchange.h"

#include <gtest/gtest.h>

#include "PmSession.h"
#include "SimTestClient.h"

namespace {

using namespace orvosim;
using namespace simtest;

class PmFileExchangeTest : public testing::Test {
  protected:
    void SetUp() override {
        SimLibrary lib = smallLibrary();
        lib.files["held.bin"] = "0123456789";
        SimOptions options;
        options.chunkSize = 4;
        server_ = startSim(lib, FaultPlan(), options);
        ASSERT_TRUE(server_);
        ASSERT_EQ(client_.connect(server_->options().address, 6732), 0);
        ASSERT_EQ(client_.readSome(), kPmGreeting);
    }
    PmHeader header() {
        PmHeader h;
        EXPECT_TRUE(reader_.header(&h));
        return h;
    }
    uint32_t u32() {
        uint32_t v = 0;
        EXPECT_TRUE(reader_.u32(&v));
        return v;
    }
    std::string str() {
        std::string s;
        EXPECT_TRUE(reader_.str(&s));
        return s;
    }
    // The FileData chunks that follow, as "<length>:<bytes>" texts, until size bytes have arrived.
    std::vector<std::string> chunks(uint32_t size) {
        std::vector<std::string> seen;
        for (uint32_t got = 0; got < size;) {
            if (header().type != pm::kFileData) return {"<not a chunk>"};
            const uint32_t length = u32();
            std::string bytes;
            if (!reader_.raw(length, &bytes)) return {"<cut short>"};
            seen.push_back(std::to_string(length) + ":" + bytes);
            got += length;
        }
        return seen;
    }
    std::string stored(const std::string& name) {
        const SimLibrary lib = server_->library();
        auto it = lib.files.find(name);
        return it == lib.files.end() ? "<none>" : it->second;
    }

    std::unique_ptr<SimServer> server_;
    TestClient client_;
    PmReader reader_{client_};
};

TEST_F(PmFileExchangeTest, ReceivesAFileInChunksAndAcknowledgesIt) {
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
    EXPECT_EQ(chunks(10), (std::vector<std::string>{"4:0123", "4:4567", "2:89"}));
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
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("held.bin").u32(8).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4).raw("abcd").bytes()));
    ASSERT_TRUE(client_.send(message(pm::kAbort).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFreeSpaceRequest).bytes()));
    EXPECT_EQ(header().type, pm::kFreeSpaceReply);
    EXPECT_EQ(stored("held.bin"), "0123456789");
}

TEST_F(PmFileExchangeTest, AChunkLongerThanTheFileEndsTheConnection) {
    ASSERT_TRUE(client_.send(message(pm::kFileMessage).str("new.bin").u32(3).bytes()));
    ASSERT_TRUE(client_.send(message(pm::kFileData).u32(4).raw("abcd").bytes()));
    EXPECT_TRUE(client_.waitClosed());
    EXPECT_EQ(stored("new.bin"), "<none>");
}

}  // namespace
