/*
 * Checks, row by row, how a reason text is laid out under a message and how the player library's
 * multi-line error text is folded into one line. Each row goes through both the appending form and
 * the returning form, so the two must give the same text.
 */
#include "messages/LKReason.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LKReasonTest, AReasonGoesOnIndentedLinesOfItsOwn) {
    const struct {
        const char* name;
        std::string reason;
        std::string shown;  // what follows the message "M."
    } rows[] = {
        {"none", "", ""},
        {"blanks only", " \t\r\n", ""},
        {"one line", "No such file or directory", "\r\n\tNo such file or directory."},
        {"an inner error with its own reason", "Inner.\r\n\tWhy", "\r\n\tInner.\r\n\tWhy."},
        {"a table text's unindented line", "Inner.\r\nWhy.", "\r\n\tInner.\r\n\tWhy."},
        {"already laid out", "\r\n\tWhy", "\r\n\tWhy."},
        {"a line that ends a sentence", "Why?", "\r\n\tWhy?"},
        {"a line that ends in a bracket", "Failed (errno 5)", "\r\n\tFailed (errno 5)."},
        {"bare line feeds and empty lines", "One\n\nTwo\n", "\r\n\tOne.\r\n\tTwo."},
        {"blanks inside and at the end kept", "Destination X : ", "\r\n\tDestination X : "},
        {"the player library's failure", "Error:\r\nrecv\r\nConnection reset by peer",
         "\r\n\trecv: Connection reset by peer."},
        {"the player library's failure as it throws it", "\nError:\nrecv\nConnection reset by peer",
         "\r\n\trecv: Connection reset by peer."},
        {"a step that names itself", "Error:\r\ngethostbyname: \r\nName or service not known",
         "\r\n\tgethostbyname: Name or service not known."},
        {"a server's refusal without a system text", "Error:\r\nNo room", "\r\n\tNo room."},
        {"the library's lines end at an indented one", "Error:\r\nconnect\r\n\tLater",
         "\r\n\tconnect.\r\n\tLater."},
        {"a heading alone", "Error:", "\r\n\tError:"},
        {"the library's failure inside a chain", "Outer.\r\n\tInner.\r\nError:\r\nrecv\r\nTimed out",
         "\r\n\tOuter.\r\n\tInner.\r\n\trecv: Timed out."},
    };
    // Both calls start from the message "M.", so a row's expected text is what follows it. For
    // example, "Why?" keeps its own mark, "Failed (errno 5)" gains a period, and "Destination X :
    // " keeps its trailing blanks with no period added.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "M.";
        EXPECT_EQ(LKAppendReason(text, row.reason), "M." + row.shown);
        EXPECT_EQ(LKWithReason("M.", row.reason), "M." + row.shown);
    }
}

// A text that starts with the "Error:" heading loses it, and its remaining lines are joined with
// ": ". Text without the heading comes back unchanged, and so does empty text.
TEST(LKReasonTest, ThePlayerLibrarysTextBecomesOneLine) {
    EXPECT_EQ(LKPlayerErrorText("Error:\r\nConnection closed\r\nConnection reset by peer"),
              "Connection closed: Connection reset by peer");
    EXPECT_EQ(LKPlayerErrorText("Error:\r\nThe server refused"), "The server refused");
    EXPECT_EQ(LKPlayerErrorText("Transfer timed out"), "Transfer timed out");
    EXPECT_EQ(LKPlayerErrorText(""), "");
}

}  // namespace
