/*
 * Tests the base of the gateway commands: result text, two-argument callback adaptors, intrusive
 * reference counting, and how a simple command turns an acknowledgement into one completion. A
 * SimpleCase holds one reference to a command whose callback reports into an Owner. Each test
 * decodes acknowledgement text, passes it to HandleAck with a kind and a number, and checks the
 * pending state and what the Owner recorded.
 */
#include "RcCmd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CallBackAdaptorArg2.h"
#include "FakeTransport.h"
#include "GWCmdResult.h"
#include "GW_rctr.h"
#include "Packet.h"
#include "RcCmdSimpleCB.h"
#include "RcText.h"

namespace {

// A text that fails to decode fails the test, yet the packet is still returned so the caller can
// go on.
std::unique_ptr<Packet> decode(const std::string& text) {
    std::unique_ptr<Packet> p(new Packet);
    EXPECT_TRUE(p->Decode(text.c_str(), static_cast<unsigned>(text.size())));
    return p;
}

// Counts its destruction.
class Tracked : public GW_rctr {
  public:
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

// Records completions of simple commands.
struct Owner {
    void done(RcCmdSimpleCB* cmd, GWCmdResult& r) {
        ++calls;
        last = r;
        lastCmd = cmd;
    }
    int calls = 0;
    GWCmdResult last;
    RcCmdSimpleCB* lastCmd = nullptr;
};

TEST(GWCmdResult, Text) {
    // An OK result prints only its tag, dropping number and message. Error and warning print the
    // number and then the whole message, with the 1000 characters kept untruncated.
    EXPECT_EQ("<OK>", GWCmdResult(0, 7, "ignored").toString());
    EXPECT_EQ("<ERROR> 5 05 no disc", GWCmdResult(2, 5, "05 no disc").toString());
    EXPECT_EQ("<WARNING> 31 1F busy", GWCmdResult(1, 31, "1F busy").toString());
    std::string longText(1000, 'x');
    EXPECT_EQ("<ERROR> 1 " + longText, GWCmdResult(2, 1, longText).toString());
    EXPECT_EQ("<OK>", toString(GWCmdResult()));
}

TEST(CallBackAdaptorArg2, CallsOwnerAndClonesTarget) {
    Owner owner;
    std::unique_ptr<CallBackAdaptorArg2<RcCmdSimpleCB*, GWCmdResult&>> cb(MakeCallBack(&owner, &Owner::done));
    GWCmdResult r(1, 2, "02 x");
    (*cb)(nullptr, r);
    // The clone calls the same owner function, so both calls reach the one Owner.
    std::unique_ptr<CallBackAdaptorArg2<RcCmdSimpleCB*, GWCmdResult&>> copy(cb->clone());
    (*copy)(nullptr, r);
    EXPECT_EQ(2, owner.calls);
    EXPECT_EQ(2, owner.last.num);
}

TEST(CallBackAdaptorArg2, NullOwnerDoesNothing) {
    typedef CallBackAdaptorArg2_Impl<RcCmdSimpleCB*, GWCmdResult&, Owner> Impl;
    // A null owner makes the call do nothing, and cloning keeps both the null owner and the member
    // function pointer.
    Impl cb(nullptr, &Owner::done);
    GWCmdResult r;
    cb(nullptr, r);  // must not crash
    std::unique_ptr<CallBackAdaptorArg2<RcCmdSimpleCB*, GWCmdResult&>> copy(cb.clone());
    Impl* impl = dynamic_cast<Impl*>(copy.get());
    ASSERT_NE(nullptr, impl);
    EXPECT_EQ(nullptr, impl->owner());
    EXPECT_EQ(&Owner::done, impl->function());
    (*copy)(nullptr, r);
}

TEST(GW_rctr, ReleaseDestroysAtZeroAndHolderReleases) {
    int destroyed = 0;
    Tracked* t = new Tracked(&destroyed);
    {
        // The count starts at zero, so two holders bring it to 2, and releasing both at scope end
        // destroys the object exactly once.
        GW_refct a(t);
        GW_refct b(t);
        EXPECT_EQ(2, t->refct.load());
    }
    EXPECT_EQ(1, destroyed);
    GW_refct none(nullptr);  // a null holder is allowed
}

// One command under test, with its owner and acknowledgement handling.
struct SimpleCase {
    Owner owner;
    RcCmdSimpleCB* cmd = new RcCmdSimpleCB("PING", "server", false);
    SimpleCase() {
        // The command starts with no reference; the case takes one here and drops it in its
        // destructor, so the command lives for the whole test.
        ++cmd->refct;
        cmd->setCallback(MakeCallBack(&owner, &Owner::done));
    }
    ~SimpleCase() { cmd->Release(); }
    bool ack(const std::string& text, int kind, int number) {
        auto p = decode(text);
        return cmd->HandleAck(*p, kind, number);
    }
};

TEST(RcCmdTmpl, RxdKeepsPendingThenOkCompletes) {
    SimpleCase c;
    EXPECT_TRUE(c.cmd->isPending());
    // Kind 1 (RXD) is accepted but only acknowledges receipt: the command stays pending and no
    // callback fires until kind 0 (OK) arrives.
    EXPECT_TRUE(c.ack(ackText('A', "RXD"), 1, 0));
    EXPECT_TRUE(c.cmd->isPending());
    EXPECT_EQ(0, c.owner.calls);
    EXPECT_TRUE(c.ack(ackText('A', "OK"), 0, 0));
    EXPECT_FALSE(c.cmd->isPending());
    EXPECT_EQ(1, c.owner.calls);
    EXPECT_EQ(c.cmd, c.owner.lastCmd);
    EXPECT_EQ("<OK>", c.owner.last.toString());
}

TEST(RcCmdTmpl, ErrorAndWarningCarryNumberAndWholeMessage) {
    SimpleCase err;
    EXPECT_TRUE(err.ack(ackFailText('A', "ERROR", "05 no such thing"), 2, 5));
    EXPECT_EQ(2, err.owner.last.code);
    EXPECT_EQ(5, err.owner.last.num);
    // The message keeps its leading error digits, while the number comes from the argument given
    // to HandleAck.
    EXPECT_EQ("05 no such thing", err.owner.last.message);
    EXPECT_EQ("<ERROR> 5 05 no such thing", err.owner.last.toString());
    EXPECT_FALSE(err.cmd->isPending());

    SimpleCase warn;
    // Kind 3 is a warning and maps to result code 1.
    EXPECT_TRUE(warn.ack(ackFailText('A', "WARNING", "1F later"), 3, 31));
    EXPECT_EQ(1, warn.owner.last.code);
    EXPECT_EQ(0u, warn.owner.last.toString().find("<WARNING> "));
}

TEST(RcCmdTmpl, BadlyShapedAcknowledgementsFinishWithoutCallback) {
    struct Row {
        const char* name;
        std::string text;
        int kind;
    };
    const Row rows[] = {
        {"error without message", ackText('A', "ERROR"), 2},
        {"error with other tag", ackText('A', "ERROR", {{"TEXT", "05 x"}}), 2},
        {"warning without message", ackText('A', "WARNING"), 3},
        {"unknown kind", ackText('A', "OK"), 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimpleCase c;
        // An ERROR or WARNING needs its message parameter, and the kind must be known. Otherwise
        // HandleAck refuses, the command stops being pending, and the owner is never called.
        EXPECT_FALSE(c.ack(row.text, row.kind, 5));
        EXPECT_EQ(0, c.owner.calls);
        EXPECT_FALSE(c.cmd->isPending());
    }
}

TEST(RcCmdSimpleCB, OkWithoutAnyParameterIsRefused) {
    SimpleCase c;
    Packet bare;  // an acknowledgement with no parameter at all
    EXPECT_FALSE(c.cmd->HandleAck(bare, 0, 0));
    EXPECT_EQ(0, c.owner.calls);
}

TEST(RcCmdSimpleCB, PersistenceAndRequest) {
    RcCmdSimpleCB cmd("STATUS", "Zone 1", true);
    EXPECT_TRUE(cmd.isPersistent());
    EXPECT_EQ("STATUS", cmd.getPacket().GetCmd());
    EXPECT_EQ("Zone 1", cmd.getPacket().GetDestId());
    // No id is assigned yet, so id() reports -1; the third constructor argument sets persistence.
    EXPECT_EQ(-1, cmd.id());
    RcCmdSimpleCB plain("PING", "server", false);
    EXPECT_FALSE(plain.isPersistent());
    GWCmdResult r;
    plain.docallback_(r);  // no callback set: nothing happens
}

}  // namespace
