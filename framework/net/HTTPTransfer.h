// One HTTP request, written out in full by the caller, sent on a worker
// thread of its own; the response body is collected as it arrives and the
// caller polls for the result. A running demo recording stores every change
// of the result; a demo playback never touches the network and takes the
// results from the recording instead.
#pragma once

#include "platform/net/Socket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Korvo {

class HTTPTransfer {
public:
    // Results.
    enum {
        RESULT_DONE = 0,         // the response was received whole
        RESULT_NOT_STARTED = 1,  // nothing sent since construction or reset
        RESULT_NOT_COMPLETED = 2, // in progress
        RESULT_NOT_FOUND = 3,    // the server answered 404
        RESULT_HTTP_ERROR = 4,   // another status than 200, or an answer we do not take
        RESULT_ABORTED = 5,      // aborted by the caller
        RESULT_SOCKET_ERROR = 6, // no socket, a failed wait, the time limit passed, or the connection
                                 // ended before the response did
        RESULT_INVALID_ADDR = 7, // the host could not be resolved
        RESULT_CONNECT_FAIL = 8,
        RESULT_SEND_FAIL = 9,
    };
    // The time a transfer may take from its start to its end, unless set.
    static constexpr uint32_t kDefaultTimeLimitMs = 120000;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Stops a running worker and waits for it, then starts over with a new
    // transfer id: idle, nothing kept.
    void Reset();
    // Reset, a new transfer id, and the host and port from the URL: the text
    // after its first "//" (or all of it) up to the next "/"; a ":" in it
    // ends the host, and the decimal digits after it are the port (none: 0).
    // Port 80 when there is no ":".
    void PrepareRequest(const std::string& url);
    // PrepareRequest, then sends the request text unchanged to the URL's
    // host and port on a new worker thread; during a demo playback nothing is
    // sent and the result comes from the recording.
    void SendRequest(const std::string& url, const std::string& request);
    // Brings the result into step with the demo; called regularly by the
    // owner's thread, before it reads the result.
    void UpdateStatus();
    // While the transfer is active: UpdateStatus and sleep 20 ms.
    void WaitFor();
    // Asks the worker to stop; the result becomes RESULT_ABORTED.
    void Abort();

    int GetResultCode() const { return mResult.load(); }
    // The response body received so far; complete once the result has left
    // RESULT_NOT_COMPLETED.
    std::string GetContent() const;
    int GetTransferId() const { return mTransferId; }
    const std::string& GetURL() const { return mURL; }
    const std::string& GetHost() const { return mHost; }
    int GetPort() const { return mPort; }
    bool IsActive() const { return mActive.load(); }

    // The time the next transfers may take, looking the host up, sending,
    // waiting and receiving together; a transfer that runs out ends with
    // RESULT_SOCKET_ERROR. Set while no transfer runs.
    void SetTimeLimit(uint32_t ms) { mTimeLimitMs = ms; }

    // Looks a host name up: its IPv4 address in network byte order, false
    // when it has none. It may take as long as it likes and is called on a
    // thread of its own, which may outlive the transfer.
    using HostResolver = std::function<bool(const std::string& host, uint32_t& address)>;
    // The system's resolver unless set (tests set their own). Set while no
    // transfer runs.
    void SetResolver(HostResolver resolver) { mResolver = std::move(resolver); }

    // Transfer ids come from one counter of the process, from 1. A replay in
    // the process that recorded (a test) counts from the recording's first
    // id again.
    static void RestartTransferIds(int next);

protected:
    void WorkerThreadProc();
    // The host's address from the resolver, waited for within the time
    // limit and until a stop is asked; sets the result and the stop request
    // and answers false when there is none in time.
    bool LookUpHost(uint32_t& address);
    // Waits, in slices of 100 ms, until the socket is ready as asked; true
    // also when a stop is requested. A failed wait, a socket error or the end
    // of the time limit sets the stop request and RESULT_SOCKET_ERROR and
    // answers false.
    bool WaitForSocket(bool readable, bool writable);
    void SetContent(const std::string& content);
    void StopWorker();

    int mTransferId = 0;
    platform::SocketHandle mSocket = platform::kNoSocket;
    std::string mRequestText; // the bytes not yet sent
    std::string mURL;
    std::string mHost;
    int mPort = 80;
    mutable std::mutex mContentLock;
    std::string mContent; // guarded by mContentLock
    std::atomic<bool> mActive{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mStopRequest{false};
    std::atomic<bool> mAbortRequest{false};
    std::atomic<int> mResult{RESULT_NOT_STARTED};
    int mSyncedResult = RESULT_NOT_STARTED;
    uint32_t mTimeLimitMs = kDefaultTimeLimitMs;
    HostResolver mResolver;
    int64_t mDeadlineMs = 0; // of the worker's steady clock
    std::thread mThread;
};

} // namespace Korvo
