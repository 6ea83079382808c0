// Reading a response as it arrives, in pieces of any size: status, the
// headers that choose chunked or plain bodies, the body, and the answers that
// are refused.

#include "framework/net/HTTPResponseReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace KorvoTest {
namespace {

using Korvo::HTTPResponseReader;

// Responses are fed to the reader in pieces of a chosen size, and the outcome must not depend on
// where the cuts fall. Read plays the part of the connection: it hands over a piece, steps the
// reader until it makes no more progress, then hands over the next, and reports the close when the
// bytes run out. The tables give the expected result and content for each response, while the last
// test works the reader directly to reach its size limits. Content gathered before a failure is
// kept and compared as well.
struct Outcome {
    int result = 0;
    bool ended = false;
    bool endedBeforeClose = false;
    std::string content;
};

// Hands the response over in pieces of `piece` bytes the way the transfer's
// worker does: a piece is received only when the last step read nothing. The
// connection closes after the last piece.
Outcome Read(const std::string& response, std::size_t piece)
{
    HTTPResponseReader reader;
    Outcome out;
    std::size_t sent = 0;
    // False at the start, so the first pass hands over a piece before the first step. An empty
    // response goes straight to the close.
    bool moved = false;
    // The bound turns a reader that keeps reporting progress without ending into a failed test and
    // not a hang.
    for (int steps = 0; steps < 1000000; ++steps) {
        if (!moved) {
            if (sent >= response.size()) {
                // Reached only after the last piece was stepped through until nothing moved, so
                // the close never overtakes bytes the reader could still use. The reader decides
                // here whether the response was whole or cut short.
                reader.InputEnded(); // closed
                break;
            }
            // The last piece may be shorter: 10 bytes in pieces of 7 go over as 7 and then 3.
            const std::size_t count = std::min(piece, response.size() - sent);
            reader.Take(response.data() + sent, count);
            sent += count;
        }
        // Adds to the content gathered so far, so the same string is passed to each step.
        moved = reader.Step(out.content);
        // Checked after each step and before more is handed over. A reader that has ended gets no
        // further bytes, and only this path sets endedBeforeClose.
        if (reader.Ended()) {
            out.endedBeforeClose = true;
            break;
        }
    }
    out.result = reader.Result();
    out.ended = reader.Ended();
    return out;
}

// Ends its own line, so a header can follow directly; with just one more empty line it is a
// complete head without headers.
const std::string kOk = "HTTP/1.1 200 OK\r\n";

TEST(HTTPResponseReader, ChunkedBodiesJoinTheirChunksHoweverTheBytesArrive)
{
    struct Case {
        const char* name;
        std::string response;
        std::string content;
    };
    const Case cases[] = {
        {"lower-case hex", kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nHello\r\na\r\n, world!!!\r\n0\r\n\r\n",
         "Hello, world!!!"},
        {"upper-case hex and blanks", kOk + "Transfer-Encoding: chunked\r\n\r\n 1A \r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n",
         "abcdefghijklmnopqrstuvwxyz"},
        // Any coding but "identity" is read as chunks.
        {"another coding", kOk + "Transfer-Encoding: gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
        // The last chunk ends it; what follows is never read.
        {"bytes after the last chunk", kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\nHTTP/1.1 404 X\r\n",
         "ok"},
    };
    for (const Case& c : cases) {
        // Runs from single bytes, which split each line end and size, up to the whole response at
        // once. Sizes are hexadecimal: "a" is 10 bytes and "1A" is 26.
        for (std::size_t piece = 1; piece <= c.response.size(); ++piece) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome out = Read(c.response, piece);
            EXPECT_TRUE(out.ended); // without waiting for the connection to close
            EXPECT_EQ(out.result, HTTPResponseReader::kFine);
            EXPECT_EQ(out.content, c.content);
        }
    }
}

TEST(HTTPResponseReader, HeadersChooseHowThePlainBodyIsRead)
{
    struct Case {
        const char* name;
        std::string response;
        bool ended; // before the connection closed
        std::string content;
    };
    // With a length above 0 the body ends by itself and the surplus is left out: 5 bytes of
    // "HelloWorld" are "Hello". Without one, only the close can end it, and that counts as a
    // normal end. When the coding is not read as chunks, a size line such as "3" is plain content.
    // A first line that is no status line is taken as a header, so its length of 2 still applies.
    const Case cases[] = {
        {"length reached", kOk + "Content-Length: 5\r\n\r\nHelloWorld", true, "Hello"},
        {"no length", kOk + "Server: x\r\n\r\nuntil the end", false, "until the end"},
        // A length of 0 reads until the connection closes.
        {"length 0", kOk + "Content-Length: 0\r\n\r\nmore", false, "more"},
        {"digits then letters", kOk + "Content-Length: 3xyz\r\n\r\nabcdef", true, "abc"},
        {"identity coding", kOk + "Transfer-Encoding: identity\r\n\r\n3\r\nabc", false, "3\r\nabc"},
        // Header names are compared exactly.
        {"lower-case header name", kOk + "transfer-encoding: chunked\r\n\r\n3\r\nabc", false, "3\r\nabc"},
        {"no status line", "Content-Length: 2\r\n\r\nab", true, "ab"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(256)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome out = Read(c.response, piece);
            EXPECT_EQ(out.endedBeforeClose, c.ended);
            // A close ends the reader as well, so this holds in both kinds of case;
            // endedBeforeClose is what tells them apart.
            EXPECT_TRUE(out.ended);
            EXPECT_EQ(out.result, HTTPResponseReader::kFine);
            EXPECT_EQ(out.content, c.content);
        }
    }
}

TEST(HTTPResponseReader, AConnectionThatClosesBeforeTheResponseIsWholeCutsItShort)
{
    const std::string chunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        std::string content;
    };
    // The close is an error wherever more was promised: an unfinished head, a length not reached
    // (3 bytes of 50), or chunks without the last one of size 0. Content that had already arrived
    // is still delivered, even from the middle of a chunk.
    const Case cases[] = {
        {"nothing at all", "", ""},
        {"inside the status line", "HTTP/1.1 20", ""},
        {"inside a header line", kOk + "Content-Le", ""},
        {"before the empty line", kOk + "Content-Length: 3\r\n", ""},
        {"before the length", kOk + "Content-Length: 50\r\n\r\nabc", "abc"},
        {"inside a chunk", chunked + "5\r\nabc", "abc"},
        {"inside a size line", chunked + "3\r\nabc\r\n1", "abc"},
        {"before the last chunk", chunked + "3\r\nabc\r\n", "abc"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t(1), std::size_t(256)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome out = Read(c.response, piece);
            EXPECT_TRUE(out.ended);
            EXPECT_EQ(out.result, HTTPResponseReader::kCutShort);
            EXPECT_EQ(out.content, c.content);
        }
    }
}

TEST(HTTPResponseReader, StatusesOtherThan200AndMalformedAnswersAreRefused)
{
    const std::string chunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        int result;
        std::string content;
    };
    // The limit of 16 MB is 16777216, or 1000000 in hex, and applies to the sum of the chunks: 2 +
    // FFFFFF is one byte over. Sizes must not be cut to 32 bits, where FFFFFFFF would read as -1,
    // 100000000 as 0, the mark of the last chunk, and 100000005 as 5, which would fit the body
    // that follows. The 100 answer is refused at once; the 200 behind it is not looked for.
    const Case cases[] = {
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", HTTPResponseReader::kNotFound, ""},
        {"302", "HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n", HTTPResponseReader::kRefused, ""},
        {"100 before 200", "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "\r\nabc", HTTPResponseReader::kRefused, ""},
        // Twelve characters hold the status; fewer hold none.
        {"status line of 11", "HTTP/1.1 20\r\n\r\nabc", HTTPResponseReader::kRefused, ""},
        {"status line of 7", "HTTP/1.\r\n\r\nabc", HTTPResponseReader::kRefused, ""},
        {"status line of 12", "HTTP/1.1 200\r\n\r\nabc", HTTPResponseReader::kFine, "abc"},
        {"length over 16 MB", kOk + "Content-Length: 16777217\r\n\r\nabc", HTTPResponseReader::kRefused, ""},
        {"length past 64 bits", kOk + "Content-Length: 999999999999999999999999\r\n\r\nabc",
         HTTPResponseReader::kRefused, ""},
        // Taken, and then cut short by the close.
        {"length of 16 MB", kOk + "Content-Length: 16777216\r\n\r\nabc", HTTPResponseReader::kCutShort, "abc"},
        {"chunk of 16 MB and one", chunked + "1000001\r\nabc", HTTPResponseReader::kRefused, ""},
        {"chunk over 16 MB after content", chunked + "2\r\nab\r\nFFFFFF\r\nabc", HTTPResponseReader::kRefused, "ab"},
        {"chunk size that reads negative", chunked + "FFFFFFFF\r\nabc", HTTPResponseReader::kRefused, ""},
        {"chunk size that wraps to 0", chunked + "100000000\r\nabc", HTTPResponseReader::kRefused, ""},
        {"chunk size that wraps to 5", chunked + "100000005\r\nabcde\r\n0\r\n\r\n", HTTPResponseReader::kRefused, ""},
        // Leading zeros are no size.
        {"chunk size with leading zeros", chunked + "000000000003\r\nabc\r\n0\r\n\r\n", HTTPResponseReader::kFine,
         "abc"},
        // A size line that does not read ends the body there (no refusal).
        {"chunk size with a sign", chunked + "2\r\nab\r\n-5\r\nabc", HTTPResponseReader::kFine, "ab"},
        {"chunk size with an extension", chunked + "3;x=y\r\nabc\r\n0\r\n\r\n", HTTPResponseReader::kFine, ""},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(256)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome out = Read(c.response, piece);
            // The result does not depend on the piece size, even where a refusal comes in the
            // middle of a piece.
            EXPECT_EQ(out.result, c.result);
            EXPECT_EQ(out.content, c.content);
            if (c.result != HTTPResponseReader::kFine) {
                EXPECT_TRUE(out.ended);
            }
        }
    }
}

TEST(HTTPResponseReader, WhatItKeepsIsBounded)
{
    // A body without a length that grows past 16 MB.
    {
        HTTPResponseReader reader;
        std::string content;
        const std::string head = kOk + "\r\n";
        reader.Take(head.data(), head.size());
        // Steps until nothing moves, which takes in the head, so the blocks that follow are body
        // only.
        while (reader.Step(content)) {
        }
        const std::string block(1 << 20, 'x');
        // 16 blocks of 1 MB reach the limit exactly. Checking Ended as well stops the feeding if
        // the reader gives up early.
        for (int i = 0; i < 16 && !reader.Ended(); ++i) {
            reader.Take(block.data(), block.size());
            while (reader.Step(content)) {
            }
        }
        EXPECT_FALSE(reader.Ended()); // exactly 16 MB is taken
        EXPECT_EQ(content.size(), HTTPResponseReader::kMaxContentBytes);
        // One byte past the limit is enough to be refused, and it is not added to the content.
        reader.Take("y", 1);
        reader.Step(content);
        EXPECT_TRUE(reader.Ended());
        EXPECT_EQ(reader.Result(), HTTPResponseReader::kRefused);
        EXPECT_EQ(content.size(), HTTPResponseReader::kMaxContentBytes);
    }
    // A header line, or a chunk-size line, that never ends.
    for (const std::string& start : {kOk + "X-Long: ", kOk + "Transfer-Encoding: chunked\r\n\r\n1"}) {
        HTTPResponseReader reader;
        std::string content;
        reader.Take(start.data(), start.size());
        // Zeros without a line end, so the header line, or the size line that began with "1", just
        // keeps growing.
        const std::string block(4096, '0');
        int pieces = 0;
        // The 100 pieces are a stop for the test itself, about 400 KB, in case the reader never
        // refuses.
        while (!reader.Ended() && pieces < 100) {
            while (reader.Step(content)) {
            }
            if (!reader.Ended()) {
                reader.Take(block.data(), block.size());
                ++pieces;
            }
        }
        EXPECT_TRUE(reader.Ended());
        EXPECT_EQ(reader.Result(), HTTPResponseReader::kRefused);
        // One block of slack is allowed, because the reader can only notice the limit after taking
        // the piece that crosses it.
        EXPECT_LE(std::size_t(pieces) * block.size(), HTTPResponseReader::kMaxLineBytes + block.size());
    }
}

} // namespace
} // namespace KorvoTest
