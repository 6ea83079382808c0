// The crash report as it goes to a crash-report web server: a multipart form
// with the application's own fields, the product, its version, the player's
// description, the error title, the report and, when chosen, the demo file;
// and the upload that sends it through an HTTP transfer of its own.
//
// The boundary between the parts is drawn at random for every upload and
// checked against the content of every part, so that no report, description
// or demo can end a part early or forge one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Korvo {

class HTTPTransfer;

// What the form carries.
struct CrashUploadForm {
    // The application's extra fields, sent first in ascending name order.
    std::map<std::string, std::string> mExtraFields;
    std::string mProduct;
    std::string mVersion;
    std::string mUserText;
    std::string mErrorTitle;
    std::string mErrorText;
    // The demo part is sent only when this is set; its bytes may be empty
    // (a demo file that could not be read).
    bool mHasDemo = false;
    std::string mDemoBytes;
};

// The source of the boundary's random digits.
using BoundaryRandom = std::function<uint64_t()>;
// A source seeded from the system's random device.
BoundaryRandom SystemBoundaryRandom();

// The fixed start of every boundary; 16 hexadecimal digits follow it.
constexpr const char* kCrashFormBoundaryPrefix = "---------------------------";
// Draws at most this many boundaries before giving up.
constexpr int kMaxBoundaryDraws = 64;

// True when the text occurs in a part's name or content of the form.
bool FormContains(const CrashUploadForm& form, const std::string& text);
// A boundary that occurs in no part of the form: the prefix and 16 hex
// digits of the random source, drawn again while it collides. Empty when
// every draw collided (a broken source): nothing may then be sent.
std::string ChooseFormBoundary(const CrashUploadForm& form, const BoundaryRandom& random);

// A field name as it can stand between the double quotes of a part's head:
// '"', CR and LF become %22, %0D and %0A.
std::string FormFieldName(const std::string& name);

// The multipart body with the boundary; the demo goes as the file
// "mirelk.dmo".
std::string BuildCrashReportBody(const CrashUploadForm& form, const std::string& boundary);

// True when the host can stand in the request's head: not empty, and no
// control character, blank or '/'.
bool IsUsableUploadHost(const std::string& host);

// The whole request to the host: the head with the content type, boundary,
// host and the body's length in bytes, then the body.
std::string BuildCrashReportRequest(const std::string& host, const std::string& boundary, const std::string& body);

// Reads a demo file whole, at most maxBytes; false when it cannot be read or
// is longer.
constexpr size_t kMaxDemoUploadBytes = size_t(256) << 20;
bool ReadDemoFileForUpload(const std::string& fileName, std::string& bytes, size_t maxBytes = kMaxDemoUploadBytes);

// Sends crash reports, one at a time, through a transfer of its own. The
// request is built on a thread of its own; the owner polls.
class CrashUploader {
public:
    CrashUploader();
    ~CrashUploader();
    CrashUploader(const CrashUploader&) = delete;
    CrashUploader& operator=(const CrashUploader&) = delete;

    // Stops what runs (waiting for it) and starts a new upload of the form
    // to the host. With a demo file name and the form's demo flag set, the
    // builder reads the file into the demo part (empty when it cannot). A
    // host that cannot be used, or a form for which no boundary can be
    // found, ends with the result of a failed send. The random source
    // defaults to SystemBoundaryRandom.
    void Start(const std::string& host, const CrashUploadForm& form, const std::string& demoFileName = {},
               BoundaryRandom random = {});
    // The transfer's result, brought up to date (HTTPTransfer's codes); idle
    // while the request is still being built.
    int Poll();
    // Asks the upload to end: the result becomes aborted.
    void Abort();
    // Stops what runs and waits for it; idle afterwards.
    void Reset();

    // The last request built, for tests and logs.
    std::string LastRequest() const;
    HTTPTransfer& Transfer() { return *mTransfer; }

private:
    void BuildAndSend(std::string host, CrashUploadForm form, std::string demoFileName, BoundaryRandom random);

    std::unique_ptr<HTTPTransfer> mTransfer;
    std::thread mBuilder;
    // Guards the fields below and every use of the transfer while a builder
    // may run.
    mutable std::mutex mLock;
    std::string mLastRequest;
    bool mBuilding = false;
    bool mBuildFailed = false;
    bool mAbortRequested = false;
};

} // namespace Korvo
