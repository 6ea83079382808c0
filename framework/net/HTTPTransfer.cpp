#include "framework/net/HTTPTransfer.h"

#include "framework/net/HTTPResponseReader.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/system/Clock.h"
#include "platform/crash/CrashCapture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <system_error>

namespace Korvo {

namespace {

std::atomic<int> gNextTransferId{1};

int NewTransferId()
{
    return gNextTransferId.fetch_add(1);
}

// The transfer's time limit runs on the machine's steady clock: the socket
// waits are real waits, whatever clock the rest of the program runs on.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The leading decimal digits of text from `from`; none gives 0. Anything
// past the largest port counts as one number that names no port.
int LeadingPort(const std::string& text, std::size_t from)
{
    int value = 0;
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 100000);
    return value;
}

// The longest content a recorded string gives back whole.
constexpr std::size_t kMaxRecordedContent = 0x7FFF;

} // namespace

void HTTPTransfer::RestartTransferIds(int next)
{
    gNextTransferId = next;
}

HTTPTransfer::HTTPTransfer() : mTransferId(NewTransferId()) {}

HTTPTransfer::~HTTPTransfer()
{
    Abort();
    if (mThread.joinable())
        mThread.join();
}

void HTTPTransfer::Abort()
{
    mStopRequest = true;
    mAbortRequest = true;
}

std::string HTTPTransfer::GetContent() const
{
    std::lock_guard<std::mutex> lock(mContentLock);
    return mContent;
}

void HTTPTransfer::SetContent(const std::string& content)
{
    std::lock_guard<std::mutex> lock(mContentLock);
    mContent = content;
}

void HTTPTransfer::StopWorker()
{
    if (mThreadRunning || mActive) {
        Abort();
        WaitFor();
    }
    if (mThread.joinable())
        mThread.join();
}

void HTTPTransfer::Reset()
{
    StopWorker();
    mTransferId = NewTransferId();
    mResult = RESULT_NOT_STARTED;
    mSyncedResult = RESULT_NOT_STARTED;
    SetContent("");
    mURL.clear();
    mRequestText.clear();
    mStopRequest = false;
    mAbortRequest = false;
    mActive = false;
}

void HTTPTransfer::PrepareRequest(const std::string& url)
{
    Reset();
    mTransferId = NewTransferId();
    mURL = url;
    mResult = RESULT_NOT_COMPLETED;
    SetContent("");
    mPort = 80;

    std::size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    std::size_t end = url.find('/', start);
    mHost = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        mPort = LeadingPort(mHost, colon + 1);
        mHost.erase(colon);
    }
}

void HTTPTransfer::SendRequest(const std::string& url, const std::string& request)
{
    PrepareRequest(url);
    mRequestText = request;
    mActive = true;
    if (gKorvoAppBase != nullptr && gKorvoAppBase->mPlayingDemoBuffer)
        return;
    mThreadRunning = true;
    try {
        mThread = std::thread(&HTTPTransfer::WorkerThreadProc, this);
    } catch (const std::system_error&) {
        mResult = RESULT_SOCKET_ERROR;
        mThreadRunning = false;
        mActive = false;
    }
}

void HTTPTransfer::WaitFor()
{
    while (mActive) {
        UpdateStatus();
        if (!mActive)
            break;
        // Without a worker (a playback) only the recording can end the
        // transfer, and it had no result for this moment: waiting longer
        // would never end.
        if (!mThreadRunning) {
            mActive = false;
            break;
        }
        platform::SleepMs(20);
    }
    // The worker's last result is recorded (or, in a playback, taken) here
    // and not by whichever later call comes first, so a replay meets it at
    // the same update.
    UpdateStatus();
}

bool HTTPTransfer::WaitForSocket(bool readable, bool writable)
{
    while (!mStopRequest) {
        const int64_t left = mDeadlineMs - SteadyMs();
        platform::SocketWait outcome = platform::SocketWait::Failed;
        if (left > 0)
            outcome = platform::WaitOnSocket(mSocket, readable, writable, int(std::min<int64_t>(left, 100)));
        switch (outcome) {
        case platform::SocketWait::Ready:
            return true;
        case platform::SocketWait::TimedOut:
            continue;
        case platform::SocketWait::Exception:
        case platform::SocketWait::Failed:
            break;
        }
        mStopRequest = true;
        mResult = RESULT_SOCKET_ERROR;
        return false;
    }
    return true;
}

namespace {

// One look-up of a host name, shared by the worker and the thread that asks
// the resolver. Whichever of the two is last frees it: a worker that gave up
// leaves a late answer nothing to write but this.
struct HostLookup {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    bool found = false;
    uint32_t address = 0;
};

} // namespace

bool HTTPTransfer::LookUpHost(uint32_t& address)
{
    // The resolver cannot be interrupted and may take longer than the
    // transfer may: it runs on a thread of its own, and the worker waits for
    // its answer only within the time limit and until a stop is asked.
    auto lookup = std::make_shared<HostLookup>();
    HostResolver resolver = mResolver ? mResolver : HostResolver(platform::LookUpHost);
    try {
        std::thread([lookup, resolver = std::move(resolver), host = mHost] {
            platform::ThreadCrashStack crashStack;
            uint32_t found = 0;
            const bool ok = resolver(host, found);
            std::lock_guard<std::mutex> hold(lookup->lock);
            lookup->done = true;
            lookup->found = ok;
            lookup->address = found;
            lookup->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        mResult = RESULT_SOCKET_ERROR;
        mStopRequest = true;
        return false;
    }
    std::unique_lock<std::mutex> hold(lookup->lock);
    while (!lookup->done && !mStopRequest) {
        const int64_t left = mDeadlineMs - SteadyMs();
        if (left <= 0) {
            mResult = RESULT_SOCKET_ERROR;
            mStopRequest = true;
            return false;
        }
        lookup->answered.wait_for(hold, std::chrono::milliseconds(std::min<int64_t>(left, 100)));
    }
    if (!lookup->done)
        return false; // stopped: the result is the stop's
    if (!lookup->found) {
        mResult = RESULT_INVALID_ADDR;
        mStopRequest = true;
        return false;
    }
    address = lookup->address;
    return true;
}

void HTTPTransfer::WorkerThreadProc()
{
    platform::ThreadCrashStack crashStack;
    mDeadlineMs = SteadyMs() + int64_t(mTimeLimitMs);
    mSocket = platform::OpenStreamSocket();
    if (mSocket == platform::kNoSocket) {
        mResult = RESULT_SOCKET_ERROR;
        mStopRequest = true;
    }

    uint32_t address = 0;
    if (!mStopRequest && !platform::ParseDottedAddress(mHost, address))
        LookUpHost(address);

    if (!mStopRequest) {
        switch (platform::StartConnect(mSocket, address, mPort)) {
        case platform::ConnectStart::Connected:
            break;
        case platform::ConnectStart::InProgress:
            if (!WaitForSocket(false, true) || (!mStopRequest && !platform::ConnectResult(mSocket))) {
                mResult = RESULT_CONNECT_FAIL;
                mStopRequest = true;
            }
            break;
        case platform::ConnectStart::Failed:
            mResult = RESULT_CONNECT_FAIL;
            mStopRequest = true;
            break;
        }
    }

    while (!mRequestText.empty() && !mStopRequest) {
        if (!WaitForSocket(false, true) || mStopRequest)
            break;
        long sent = platform::SendSome(mSocket, mRequestText.data(), mRequestText.size());
        if (sent < 0) {
            mResult = RESULT_SEND_FAIL;
            mStopRequest = true;
            break;
        }
        mRequestText.erase(0, std::size_t(sent));
    }

    if (!mStopRequest) {
        HTTPResponseReader reader;
        bool moved = false;
        char received[256];
        while (true) {
            if (!moved) {
                if (!WaitForSocket(true, false))
                    break;
                long count = platform::ReceiveSome(mSocket, received, sizeof received);
                if (count == platform::kReceiveNothingYet) {
                    if (mStopRequest)
                        break;
                    continue;
                }
                if (count < 1) {
                    // Closed or failed: the response ends here, and is a
                    // failure unless it was whole.
                    reader.InputEnded();
                    if (reader.Result() != HTTPResponseReader::kFine) {
                        mResult = reader.Result();
                        mStopRequest = true;
                    }
                    break;
                }
                reader.Take(received, std::size_t(count));
            }
            {
                std::lock_guard<std::mutex> lock(mContentLock);
                moved = reader.Step(mContent);
            }
            if (reader.Result() != HTTPResponseReader::kFine) {
                mResult = reader.Result();
                mStopRequest = true;
            }
            if (reader.Ended() || mStopRequest)
                break;
        }
    }

    platform::CloseSocket(mSocket);
    mSocket = platform::kNoSocket;
    if (mAbortRequest)
        mResult = RESULT_ABORTED;
    else if (mResult == RESULT_NOT_COMPLETED)
        mResult = RESULT_DONE;
    mActive = false;
    mThreadRunning = false;
}

void HTTPTransfer::UpdateStatus()
{
    KorvoAppBase* app = gKorvoAppBase;
    if (app == nullptr)
        return;

    if (app->mPlayingDemoBuffer) {
        Buffer& demo = app->mDemoBuffer;
        if (app->mDemoNeedsCommand && demo.AtEnd())
            return;
        // Look at the next event; unless it is this transfer's, everything
        // goes back as it was, so that the event stays for its own reader.
        const int32_t readPos = demo.mReadBitPos;
        const int lastUpdate = app->mLastDemoUpdateCnt;
        const bool needsCommand = app->mDemoNeedsCommand;
        const bool isShort = app->mDemoIsShortCmd;
        const int command = app->mDemoCmdNum;
        const int order = app->mDemoCmdOrder;
        const int commandPos = app->mDemoCmdBitPos;
        if (app->ReadDemoHeader() && !app->mDemoIsShortCmd && app->mDemoCmdNum == DEMO_HTTP_RESULT &&
            demo.ReadLong() == mTransferId) {
            const int result = demo.ReadByte();
            SetContent(demo.ReadString());
            app->mDemoNeedsCommand = true;
            mSyncedResult = result;
            mResult = result;
            if (result != RESULT_NOT_COMPLETED)
                mActive = false;
            return;
        }
        demo.mReadBitPos = readPos;
        app->mLastDemoUpdateCnt = lastUpdate;
        app->mDemoNeedsCommand = needsCommand;
        app->mDemoIsShortCmd = isShort;
        app->mDemoCmdNum = command;
        app->mDemoCmdOrder = order;
        app->mDemoCmdBitPos = commandPos;
        return;
    }

    const int result = mResult;
    if (app->mRecordingDemoBuffer && result != mSyncedResult) {
        app->PrepareDemoEvent(DEMO_HTTP_RESULT);
        app->mDemoBuffer.WriteLong(mTransferId);
        app->mDemoBuffer.WriteByte(uint8_t(result));
        // A recorded string gives back at most 32767 bytes: a longer body is
        // recorded cut to that, so the stream after it still reads right.
        std::string content = result == RESULT_NOT_COMPLETED ? std::string() : GetContent();
        if (content.size() > kMaxRecordedContent)
            content.resize(kMaxRecordedContent);
        app->mDemoBuffer.WriteString(content);
        mSyncedResult = result;
    }
}

} // namespace Korvo
