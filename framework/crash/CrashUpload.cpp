/*
 * Turns a crash form into one multipart HTTP POST and hands it to the transfer from a background
 * thread. The builder settles the demo bytes first, then draws a boundary against the finished
 * content, then assembles body and request, since each step depends on the one before. Its slow
 * work runs on its own copies without the lock; only the closing step, which publishes the outcome
 * and starts the transfer, holds it. Polling and aborting therefore combine two sources: the
 * builder's flags and the transfer's own result.
 */
#include "framework/crash/CrashUpload.h"

#include "framework/net/HTTPTransfer.h"

#include <array>
#include <fstream>
#include <random>

namespace Korvo {

namespace {

constexpr const char* kDemoPartName = "mirelk.dmo";

// The value goes in raw, so the part is sound only if the boundary was checked against it. The
// name is escaped here; callers pass it plain.
void AppendPart(std::string& body, const std::string& boundary, const std::string& name, const std::string& value)
{
    body += "--";
    body += boundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += FormFieldName(name);
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

} // namespace

BoundaryRandom SystemBoundaryRandom()
{
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    // Copies of the returned function share this one engine, so a copy continues the sequence
    // instead of repeating it.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] { return (*engine)(); };
}

bool FormContains(const CrashUploadForm& form, const std::string& text)
{
    auto in = [&text](const std::string& content) { return content.find(text) != std::string::npos; };
    // Names are compared in their escaped form, because that is what the body will contain.
    for (const auto& [name, value] : form.mExtraFields)
        if (in(FormFieldName(name)) || in(value))
            return true;
    return in(form.mProduct) || in(form.mVersion) || in(form.mUserText) || in(form.mErrorTitle) ||
           in(form.mErrorText) || (form.mHasDemo && in(form.mDemoBytes));
}

std::string ChooseFormBoundary(const CrashUploadForm& form, const BoundaryRandom& random)
{
    static const char kHex[] = "0123456789abcdef";
    for (int draw = 0; draw < kMaxBoundaryDraws; ++draw) {
        uint64_t bits = random ? random() : 0;
        std::string boundary = kCrashFormBoundaryPrefix;
        // Takes the highest four bits first and keeps leading zeros: bits of 0x1F give fourteen
        // '0' digits, then "1f".
        for (int digit = 15; digit >= 0; --digit)
            boundary.push_back(kHex[(bits >> (4 * digit)) & 15]);
        if (!FormContains(form, boundary))
            return boundary;
    }
    return std::string();
}

// A '%' passes through unchanged, so a"b and a%22b both come out as a%22b.
std::string FormFieldName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

std::string BuildCrashReportBody(const CrashUploadForm& form, const std::string& boundary)
{
    std::string body;
    body.reserve(form.mErrorText.size() + form.mUserText.size() + form.mDemoBytes.size() + 1024);
    for (const auto& [name, value] : form.mExtraFields)
        AppendPart(body, boundary, name, value);
    AppendPart(body, boundary, "prod", form.mProduct);
    AppendPart(body, boundary, "version", form.mVersion);
    AppendPart(body, boundary, "usertext", form.mUserText);
    AppendPart(body, boundary, "errortitle", form.mErrorTitle);
    AppendPart(body, boundary, "errortext", form.mErrorText);
    if (form.mHasDemo) {
        body += "--";
        body += boundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"";
        body += kDemoPartName;
        body += "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        body += form.mDemoBytes;
        body += "\r\n";
    }
    // The two dashes after the last boundary mark the end of the whole form; a boundary without
    // them would announce another part.
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

bool IsUsableUploadHost(const std::string& host)
{
    if (host.empty())
        return false;
    for (char c : host) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the blank test
        // below; the cast lets them pass.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '/')
            return false;
    }
    return true;
}

std::string BuildCrashReportRequest(const std::string& host, const std::string& boundary, const std::string& body)
{
    std::string request = "POST /praxel_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += boundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; mirelk)\r\nHost: ";
    request += host;
    request += "\r\nContent-Length: ";
    request += std::to_string(body.size());
    request += "\r\nConnection: close\r\n\r\n";
    request += body;
    return request;
}

bool ReadDemoFileForUpload(const std::string& fileName, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::array<char, 65536> chunk;
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const size_t got = size_t(in.gcount());
        // Tested before appending, so the buffer never grows past the limit; a file of exactly
        // maxBytes is still accepted.
        if (bytes.size() + got > maxBytes) {
            bytes.clear();
            return false;
        }
        bytes.append(chunk.data(), got);
    }
    // Reaching the end also sets the fail bit, as the last read comes up short: 70000 bytes arrive
    // as 65536 and then 4464. Only the bad bit tells a real read error from that.
    if (in.bad()) {
        bytes.clear();
        return false;
    }
    return true;
}

// --- The upload ---------------------------------------------------------------------------------

CrashUploader::CrashUploader() : mTransfer(std::make_unique<HTTPTransfer>()) {}

CrashUploader::~CrashUploader()
{
    // Destroying a thread that is still joinable would terminate the program, so the builder is
    // joined first.
    Reset();
}

void CrashUploader::Start(const std::string& host, const CrashUploadForm& form, const std::string& demoFileName,
                          BoundaryRandom random)
{
    Reset();
    if (!random)
        random = SystemBoundaryRandom();
    // The builder needs this lock for its closing step, so it cannot clear mBuilding before Start
    // has finished.
    std::lock_guard<std::mutex> hold(mLock);
    mBuilding = true;
    mBuilder = std::thread(&CrashUploader::BuildAndSend, this, host, form, demoFileName, std::move(random));
}

void CrashUploader::BuildAndSend(std::string host, CrashUploadForm form, std::string demoFileName,
                                 BoundaryRandom random)
{
    // The result can be ignored: a failed read leaves the bytes empty, and the part is then sent
    // empty.
    if (form.mHasDemo && !demoFileName.empty())
        ReadDemoFileForUpload(demoFileName, form.mDemoBytes);
    std::string request;
    bool usable = IsUsableUploadHost(host);
    if (usable) {
        const std::string boundary = ChooseFormBoundary(form, random);
        usable = !boundary.empty();
        if (usable)
            request = BuildCrashReportRequest(host, boundary, BuildCrashReportBody(form, boundary));
    }
    std::lock_guard<std::mutex> hold(mLock);
    mBuilding = false;
    mLastRequest = request;
    if (!usable) {
        mBuildFailed = true;
        return;
    }
    // An abort during the build only sets the flag; the finished request is then dropped here and
    // the transfer stays unstarted.
    if (!mAbortRequested)
        mTransfer->SendRequest(host, request);
}

int CrashUploader::Poll()
{
    std::lock_guard<std::mutex> hold(mLock);
    // Comes before the other checks, so an abort also wins over a failed build. Once the transfer
    // has started, its own result decides.
    if (mAbortRequested && (mBuilding || mTransfer->GetResultCode() == HTTPTransfer::RESULT_NOT_STARTED))
        return HTTPTransfer::RESULT_ABORTED;
    if (mBuilding)
        return HTTPTransfer::RESULT_NOT_COMPLETED;
    if (mBuildFailed)
        return HTTPTransfer::RESULT_SEND_FAIL;
    mTransfer->UpdateStatus();
    return mTransfer->GetResultCode();
}

void CrashUploader::Abort()
{
    std::lock_guard<std::mutex> hold(mLock);
    mAbortRequested = true;
    if (!mBuilding)
        mTransfer->Abort();
}

void CrashUploader::Reset()
{
    // Joined before the lock is taken: the builder needs the lock to finish, so waiting while
    // holding it would deadlock. The build is not cut short and may still start the transfer,
    // which is why the transfer is reset afterwards.
    if (mBuilder.joinable())
        mBuilder.join();
    std::lock_guard<std::mutex> hold(mLock);
    mTransfer->Reset();
    mBuilding = false;
    mBuildFailed = false;
    mAbortRequested = false;
}

std::string CrashUploader::LastRequest() const
{
    std::lock_guard<std::mutex> hold(mLock);
    return mLastRequest;
}

} // namespace Korvo
