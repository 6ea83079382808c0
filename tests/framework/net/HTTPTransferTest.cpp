// The HTTP transfer against a small server of the test's own on the loopback
// address: results, bodies, a peer that closes or stalls, aborts, the host
// and port of a URL, and the results a demo records and replays.

#include "framework/net/HTTPTransfer.h"
#include "tests/support/AppTestSupport.h"
#include "tests/framework/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace KorvoTest {
namespace {

using Korvo::HTTPTransfer;

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const std::string kRequest = "GET /report HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// Sends and waits for the end (no application object: nothing is recorded).
void SendAndWait(HTTPTransfer& transfer, const std::string& url, const std::string& request = kRequest)
{
    transfer.SendRequest(url, request);
    transfer.WaitFor();
    EXPECT_FALSE(transfer.IsActive());
}

TEST(HTTPTransfer, TheStatusAndTheBodyGiveTheResult)
{
    struct Case {
        const char* name;
        std::string response;
        int result;
        std::string content;
    };
    const Case cases[] = {
        {"200 with a length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", HTTPTransfer::RESULT_DONE, "hello"},
        {"200 until closed", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nall of it", HTTPTransfer::RESULT_DONE, "all of it"},
        // A peer that closes before the response is whole: a failure, so that
        // a report cut off is never taken for one sent.
        {"closed before the length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc",
         HTTPTransfer::RESULT_SOCKET_ERROR, "abc"},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         HTTPTransfer::RESULT_SOCKET_ERROR, "ab"},
        {"closed before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n",
         HTTPTransfer::RESULT_SOCKET_ERROR, "ab"},
        {"closed inside the header", "HTTP/1.1 200 OK\r\nContent-Len", HTTPTransfer::RESULT_SOCKET_ERROR, ""},
        {"closed at once", "", HTTPTransfer::RESULT_SOCKET_ERROR, ""},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", HTTPTransfer::RESULT_NOT_FOUND, ""},
        {"302", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n\r\n", HTTPTransfer::RESULT_HTTP_ERROR, ""},
        {"status line too short", "HTTP/1.1 2\r\n\r\nabc", HTTPTransfer::RESULT_HTTP_ERROR, ""},
        {"body over 16 MB", "HTTP/1.1 200 OK\r\nContent-Length: 20000000\r\n\r\nabc", HTTPTransfer::RESULT_HTTP_ERROR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string request;
        {
            LoopbackServer server([&](int connection) {
                request = LoopbackServer::ReadRequest(connection);
                LoopbackServer::Send(connection, c.response);
            });
            HTTPTransfer transfer;
            SendAndWait(transfer, server.Url());
            EXPECT_EQ(transfer.GetResultCode(), c.result);
            EXPECT_EQ(transfer.GetContent(), c.content);
        }
        EXPECT_EQ(request, kRequest); // sent unchanged
    }
}

TEST(HTTPTransfer, AChunkedBodyInPiecesEndsWithItsLastChunk)
{
    std::atomic<bool> clientClosed{false};
    LoopbackServer server([&](int connection) {
        LoopbackServer::ReadRequest(connection);
        // Pauses between the pieces make them arrive in receives of their own,
        // split inside the size lines, the data and the CR LF after a chunk.
        const char* pieces[] = {"HTTP/1.1 200 OK\r\nTransfer-", "Encoding: chunked\r\n\r\n5\r", "\nHel", "lo\r",
                                "\nA", "\r\n, world!!!", "\r\n0\r\n", "\r\n"};
        for (const char* piece : pieces) {
            LoopbackServer::Send(connection, piece);
            Pause(15);
        }
        // The connection stays open: the transfer must end by itself.
        clientClosed = LoopbackServer::WaitForClientClose(connection, 20000);
    });
    HTTPTransfer transfer;
    SendAndWait(transfer, server.Url());
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(transfer.GetContent(), "Hello, world!!!");
    for (int i = 0; i < 1000 && !clientClosed; ++i)
        Pause(10);
    EXPECT_TRUE(clientClosed);
}

TEST(HTTPTransfer, AStalledPeerEndsAtTheTimeLimitAndAnAbortEndsAtOnce)
{
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "time limit");
        std::atomic<bool> answered{false};
        LoopbackServer server([&](int connection) {
            LoopbackServer::ReadRequest(connection);
            LoopbackServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
            answered = true;
            LoopbackServer::WaitForClientClose(connection, 20000);
        });
        HTTPTransfer transfer;
        transfer.SetTimeLimit(abort ? 60000 : 300);
        transfer.SendRequest(server.Url(), kRequest);
        if (abort) {
            while (!answered)
                Pause(5);
            transfer.Abort();
        }
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResultCode(), abort ? HTTPTransfer::RESULT_ABORTED : HTTPTransfer::RESULT_SOCKET_ERROR);
    }
}

TEST(HTTPTransfer, APeerThatClosesWhileWeSendEndsTheTransferNotTheProcess)
{
    // The default action of SIGPIPE ends the process: it must never come.
    auto previous = std::signal(SIGPIPE, SIG_DFL);
    {
        LoopbackServer server([](int connection) {
            // Closing with the request unread resets the connection.
            linger reset{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        });
        HTTPTransfer transfer;
        std::string big = "POST / HTTP/1.1\r\nContent-Length: 33554432\r\n\r\n";
        big.append(32u << 20, 'x');
        SendAndWait(transfer, server.Url(), big);
        // Which failure depends on when the reset arrives: while connecting,
        // while waiting to send, or in a send.
        const int result = transfer.GetResultCode();
        EXPECT_TRUE(result == HTTPTransfer::RESULT_SEND_FAIL || result == HTTPTransfer::RESULT_SOCKET_ERROR ||
                    result == HTTPTransfer::RESULT_CONNECT_FAIL)
            << result;
    }
    std::signal(SIGPIPE, previous);
}

TEST(HTTPTransfer, FailuresBeforeTheResponseHaveTheirOwnResults)
{
    const std::string unused = std::to_string(LoopbackServer::UnusedPort());
    struct Case {
        std::string url;
        int result;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + unused + "/", HTTPTransfer::RESULT_CONNECT_FAIL},
        // Ports outside 1 to 65535 name no peer (70000 is not 4464).
        {"127.0.0.1:70000", HTTPTransfer::RESULT_CONNECT_FAIL},
        {"127.0.0.1:0", HTTPTransfer::RESULT_CONNECT_FAIL},
        {"127.0.0.1:", HTTPTransfer::RESULT_CONNECT_FAIL},
        // Looked up without a name server: these are numbers or nothing.
        {"http://255.255.255.255/", HTTPTransfer::RESULT_INVALID_ADDR},
        {"http://:8080/", HTTPTransfer::RESULT_INVALID_ADDR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPTransfer transfer;
        SendAndWait(transfer, c.url);
        EXPECT_EQ(transfer.GetResultCode(), c.result);
        EXPECT_EQ(transfer.GetContent(), "");
    }
}

// A name server of the test's own: every look-up of a name waits until the
// test releases it, then answers the loopback address.
struct SlowNameServer {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int asked = 0;
    int answered = 0;

    HTTPTransfer::HostResolver Resolver(const std::shared_ptr<SlowNameServer>& self)
    {
        return [self](const std::string&, uint32_t& address) {
            std::unique_lock<std::mutex> hold(self->lock);
            ++self->asked;
            self->changed.notify_all();
            self->changed.wait(hold, [&] { return self->released; });
            address = htonl(INADDR_LOOPBACK);
            ++self->answered;
            return true;
        };
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
    // Waits (at most 10 s) until the condition holds.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), condition);
    }
};

TEST(HTTPTransfer, ANameLookedUpInTimeIsConnectedTo)
{
    LoopbackServer server([](int connection) {
        LoopbackServer::ReadRequest(connection);
        LoopbackServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    });
    auto names = std::make_shared<SlowNameServer>();
    names->Release();
    HTTPTransfer transfer;
    transfer.SetResolver(names->Resolver(names));
    SendAndWait(transfer, "http://crash.example:" + std::to_string(server.Port()) + "/");
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(transfer.GetContent(), "OK");
    // A name that has no address.
    transfer.SetResolver([](const std::string&, uint32_t&) { return false; });
    SendAndWait(transfer, "http://nowhere.example/");
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_INVALID_ADDR);
}

TEST(HTTPTransfer, ALookUpThatTakesTooLongEndsAtTheTimeLimitOrAnAbortAndItsAnswerIsDropped)
{
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "time limit");
        auto names = std::make_shared<SlowNameServer>();
        int answeredWhenEnded = -1;
        {
            // Released at the latest after 10 s, so that a transfer that waits
            // for the look-up still ends.
            std::atomic<bool> ended{false};
            std::thread releaser([&] {
                for (int i = 0; i < 1000 && !ended; ++i)
                    Pause(10);
                names->Release();
            });
            HTTPTransfer transfer;
            transfer.SetTimeLimit(abort ? 60000 : 300);
            transfer.SetResolver(names->Resolver(names));
            transfer.SendRequest("http://crash.example:1/", kRequest);
            EXPECT_TRUE(names->WaitUntil([&] { return names->asked == 1; }));
            if (abort)
                transfer.Abort();
            transfer.WaitFor();
            {
                std::lock_guard<std::mutex> hold(names->lock);
                answeredWhenEnded = names->answered;
            }
            ended = true;
            EXPECT_EQ(transfer.GetResultCode(),
                      abort ? HTTPTransfer::RESULT_ABORTED : HTTPTransfer::RESULT_SOCKET_ERROR);
            // The transfer goes before the answer comes: the answer must
            // not reach it.
            releaser.join();
        }
        EXPECT_EQ(answeredWhenEnded, 0);
        EXPECT_TRUE(names->WaitUntil([&] { return names->answered == 1; }));
        // The look-up's thread lets go of the name server when it ends.
        for (int i = 0; i < 1000 && names.use_count() > 1; ++i)
            Pause(10);
        EXPECT_EQ(names.use_count(), 1);
    }
}

TEST(HTTPTransfer, TheHostAndPortComeFromTheURL)
{
    struct Case {
        const char* url;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"upload.example:8080", "upload.example", 8080},
        {"upload.example", "upload.example", 80},
        {"http://upload.example/crash.php", "upload.example", 80},
        {"http://upload.example:81/a:9/b", "upload.example", 81},
        {"https://10.0.0.2:443", "10.0.0.2", 443},
        {"//upload.example//x", "upload.example", 80},
        // The host starts after the first "//", wherever it is.
        {"a/b//c/d", "c", 80},
        {"host:/x", "host", 0},
        {"host:12ab", "host", 12},
        {"host:x80", "host", 0},
        {"http:///path", "", 80},
        {"", "", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPTransfer transfer;
        transfer.PrepareRequest(c.url);
        EXPECT_EQ(transfer.GetHost(), c.host);
        EXPECT_EQ(transfer.GetPort(), c.port);
        EXPECT_EQ(transfer.GetURL(), c.url);
        EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED);
    }
    // A port too long to be one is no port rather than a wrapped one.
    HTTPTransfer transfer;
    transfer.PrepareRequest("host:4294967376");
    EXPECT_GT(transfer.GetPort(), 65535);
}

TEST(HTTPTransfer, EveryPreparationTakesNewIdsAndStartsOver)
{
    HTTPTransfer transfer;
    const int first = transfer.GetTransferId();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_NOT_STARTED);
    transfer.PrepareRequest("host:1");
    // Reset takes one, the preparation another.
    EXPECT_EQ(transfer.GetTransferId(), first + 2);
    transfer.Reset();
    EXPECT_EQ(transfer.GetTransferId(), first + 3);
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_NOT_STARTED);
    EXPECT_EQ(transfer.GetURL(), "");
    HTTPTransfer other;
    EXPECT_EQ(other.GetTransferId(), first + 4);
}

// --- Demo recording and playback --------------------------------------------

// The first event of a recording: its header and the transfer's payload.
struct RecordedEvent {
    int delta = 0;
    bool isMouse = false;
    int code = 0;
    int id = 0;
    int result = 0;
    std::string content;
};
RecordedEvent ReadEvent(Korvo::Buffer& stream)
{
    RecordedEvent event;
    event.delta = stream.ReadNumBits(4, false);
    event.isMouse = stream.ReadNumBits(1, false) == 1;
    event.code = stream.ReadNumBits(5, false);
    event.id = stream.ReadLong();
    event.result = stream.ReadByte();
    event.content = stream.ReadString();
    return event;
}

// Puts the recording in place for a playback from its start.
void StartPlayback(TestKorvoApp& app, const Korvo::Buffer& recording)
{
    app.mRecordingDemoBuffer = false;
    app.mDemoBuffer.Clear();
    app.mDemoBuffer.SetData(recording.GetDataPtr(), recording.GetDataLen());
    app.mDemoBuffer.SeekFront();
    app.mLastDemoUpdateCnt = 0;
    app.mDemoNeedsCommand = true;
    app.mUpdateCount = 0;
    app.mPlayingDemoBuffer = true;
}

// Takes the filler events due now, as the main loop's playback does: a
// recording made at the machine's pace may have gaps of over 15 updates.
void TakeDueFillers(TestKorvoApp& app)
{
    while (!app.mDemoBuffer.AtEnd()) {
        const int32_t at = app.mDemoBuffer.mReadBitPos;
        const int last = app.mLastDemoUpdateCnt;
        if (app.ReadDemoHeader() && !app.mDemoIsShortCmd && app.mDemoCmdNum == Korvo::DEMO_IDLE) {
            app.mDemoNeedsCommand = true;
            continue;
        }
        app.mDemoBuffer.mReadBitPos = at;
        app.mLastDemoUpdateCnt = last;
        app.mDemoNeedsCommand = true;
        return;
    }
}

TEST(HTTPTransferDemo, ARecordedTransferReplaysWithoutTheNetwork)
{
    struct Case {
        const char* name;
        std::string body;
        std::string replayed; // a recorded string gives back at most 32767 bytes
    };
    const std::string big(40000, 'b');
    const Case cases[] = {
        {"short body", "report stored", "report stored"},
        {"long body", big, big.substr(0, 32767)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppEnvironment env;
        TestKorvoApp app;
        // The answer waits until the first update has seen the transfer in
        // progress: on a loaded machine it could otherwise be in before that
        // update, and the recording would start with the result.
        std::atomic<bool> firstUpdateSeen{false};
        LoopbackServer server([&](int connection) {
            LoopbackServer::ReadRequest(connection);
            while (!firstUpdateSeen && !server.Stopping())
                Pause(1);
            LoopbackServer::Send(connection, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.body.size()) +
                                                 "\r\n\r\n" + c.body);
        });

        // Recording: one update after another until the result is in, then
        // a synced value of the program's own after it.
        app.mRecordingDemoBuffer = true;
        app.mUpdateCount = 3;
        HTTPTransfer::RestartTransferIds(500);
        int id = 0;
        int doneAt = 0;
        {
            HTTPTransfer transfer;
            transfer.SendRequest(server.Url(), kRequest);
            id = transfer.GetTransferId();
            for (int i = 0; i < 100000 && transfer.GetResultCode() == HTTPTransfer::RESULT_NOT_COMPLETED; ++i) {
                transfer.UpdateStatus();
                firstUpdateSeen = true;
                ++app.mUpdateCount;
                Pause(1);
            }
            transfer.UpdateStatus();
            ASSERT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_DONE);
            ASSERT_EQ(transfer.GetContent(), c.body);
            doneAt = app.mUpdateCount;
            transfer.UpdateStatus(); // no change, nothing more recorded
        }
        app.mUpdateCount = doneAt + 40; // behind two fillers
        std::string synced = "after the transfer";
        app.SyncString(synced);
        const int endUpdate = app.mUpdateCount;
        ASSERT_EQ(server.Accepted(), 1);

        // The first event: "in progress" at the update of the send, with no
        // content, as a non-mouse event 17.
        Korvo::Buffer recording;
        recording.SetData(app.mDemoBuffer.GetDataPtr(), app.mDemoBuffer.GetDataLen());
        const RecordedEvent first = ReadEvent(recording);
        EXPECT_EQ(first.delta, 3);
        EXPECT_FALSE(first.isMouse);
        EXPECT_EQ(first.code, 17);
        EXPECT_EQ(first.id, id);
        EXPECT_EQ(first.result, HTTPTransfer::RESULT_NOT_COMPLETED);
        EXPECT_EQ(first.content, "");

        // Playback: the same transfer id, the result at the same update, no
        // connection; the program's own event stays for its reader.
        StartPlayback(app, recording);
        HTTPTransfer::RestartTransferIds(500);
        {
            HTTPTransfer transfer;
            transfer.SendRequest(server.Url(), kRequest);
            ASSERT_EQ(transfer.GetTransferId(), id);
            int resultAt = -1;
            for (app.mUpdateCount = 0; app.mUpdateCount < endUpdate; ++app.mUpdateCount) {
                TakeDueFillers(app);
                transfer.UpdateStatus();
                if (resultAt < 0 && transfer.GetResultCode() != HTTPTransfer::RESULT_NOT_COMPLETED)
                    resultAt = app.mUpdateCount;
            }
            EXPECT_EQ(resultAt, doneAt);
            EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_DONE);
            EXPECT_EQ(transfer.GetContent(), c.replayed);
            EXPECT_FALSE(transfer.IsActive());
            transfer.UpdateStatus();
        }
        TakeDueFillers(app);
        std::string replayed = "live value";
        app.SyncString(replayed);
        EXPECT_EQ(replayed, "after the transfer");
        EXPECT_EQ(app.mDemoBuffer.BytesLeft(), 0); // all read but the padding of the last byte
        app.mPlayingDemoBuffer = false;
        EXPECT_EQ(server.Accepted(), 1);
    }
}

TEST(HTTPTransferDemo, APlaybackWaitNeverOutlivesTheRecording)
{
    AppEnvironment env;
    TestKorvoApp app;
    // A recording whose only event belongs to another transfer.
    app.mRecordingDemoBuffer = true;
    app.mUpdateCount = 2;
    app.PrepareDemoEvent(Korvo::DEMO_HTTP_RESULT);
    app.mDemoBuffer.WriteLong(123456);
    app.mDemoBuffer.WriteByte(HTTPTransfer::RESULT_DONE);
    app.mDemoBuffer.WriteString("not ours");
    Korvo::Buffer recording;
    recording.SetData(app.mDemoBuffer.GetDataPtr(), app.mDemoBuffer.GetDataLen());
    StartPlayback(app, recording);
    app.mUpdateCount = 2;

    HTTPTransfer transfer;
    transfer.SendRequest("http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/", kRequest);
    EXPECT_TRUE(transfer.IsActive());
    transfer.UpdateStatus();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_NOT_COMPLETED); // no worker, no result
    // A wait (a reset, a new request) comes back although nothing answers.
    transfer.WaitFor();
    EXPECT_FALSE(transfer.IsActive());
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::RESULT_NOT_STARTED);
    // The other transfer's event is still there, whole.
    EXPECT_EQ(app.mDemoBuffer.mReadBitPos, 0);
    EXPECT_TRUE(app.mDemoNeedsCommand);
    EXPECT_EQ(app.mLastDemoUpdateCnt, 0);
    const RecordedEvent event = ReadEvent(app.mDemoBuffer);
    EXPECT_EQ(event.id, 123456);
    EXPECT_EQ(event.content, "not ours");
    app.mPlayingDemoBuffer = false;
}

} // namespace
} // namespace KorvoTest
