// The crash report's multipart form: the parts and their order, the demo as a
// file part, the request's head and length, the random boundary that no
// content may contain, and an upload to a server on the loopback address.

#include "framework/crash/CrashUpload.h"
#include "framework/net/HTTPTransfer.h"
#include "tests/framework/crash/CrashTestServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace KorvoTest {
namespace {

using namespace Korvo;

// Builds crash report forms in memory, takes the resulting bodies apart again and compares them
// byte for byte, then sends whole reports to a loopback server. The form tests pass SampleForm
// through BuildCrashReportBody and SplitParts with a boundary known beforehand, while Sequence
// scripts the random values behind a chosen boundary. The uploader tests start an upload, poll it
// through WaitForEnd and compare what the server stored with what the uploader says it sent.
struct Part {
    std::string head;
    std::string content;
};

// Splits a body at "--boundary" lines; false when it is not a well-formed
// form ending with the closing delimiter.
bool SplitParts(const std::string& body, const std::string& boundary, std::vector<Part>& parts)
{
    // The first delimiter opens the body and so has no line break before it. Each later one is
    // searched for with its leading CRLF, which belongs to the delimiter and not to the content.
    const std::string open = std::string("--") + boundary + "\r\n";
    const std::string between = std::string("\r\n--") + boundary;
    if (body.compare(0, open.size(), open) != 0)
        return false;
    size_t at = open.size();
    for (;;) {
        const size_t headEnd = body.find("\r\n\r\n", at);
        const size_t next = body.find(between, at);
        // The empty line must come before the next delimiter. Otherwise it belongs to a later
        // part, and this part has no end to its head.
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next)
            return false;
        // The head keeps the CRLF of its last header line, hence the + 2, so that it compares
        // equal to FieldHead. The content starts after all four bytes of the empty line and may
        // itself hold line breaks.
        parts.push_back({body.substr(at, headEnd + 2 - at), body.substr(headEnd + 4, next - headEnd - 4)});
        at = next + between.size();
        // The closing delimiter must also be the end of the body: bytes after it make the whole
        // form count as malformed.
        if (body.compare(at, 4, "--\r\n") == 0)
            return at + 4 == body.size();
        // After any other delimiter only a line end is accepted, so a longer token that merely
        // starts with the boundary fails here.
        if (body.compare(at, 2, "\r\n") != 0)
            return false;
        at += 2;
    }
}

// Puts the name in unchanged, so a test of escaping has to pass the name as it should look after
// escaping.
std::string FieldHead(const std::string& name)
{
    return std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n";
}

CrashUploadForm SampleForm()
{
    CrashUploadForm form;
    // Given out of name order, so that the order test can tell sorted fields from fields in the
    // order of insertion.
    form.mExtraFields = {{"zeta", "last"}, {"alpha", "first"}};
    form.mProduct = "Mirelk";
    form.mVersion = "1.0";
    form.mUserText = "It froze\r\nafter the second level";
    form.mErrorTitle = "Exception at 0023:0040ABCD";
    form.mErrorText = "Access Violation\r\n  at 0001:00001234\r\n";
    return form;
}

// A random source that gives its values in turn, then the last again.
BoundaryRandom Sequence(std::vector<uint64_t> values)
{
    // The position is shared, so copies of the returned function go on from one another instead of
    // starting again at the first value.
    auto at = std::make_shared<size_t>(0);
    return [values, at] {
        // The index stops at the last value: {0xaa, 0xbb} gives aa, bb, bb and so on. The list
        // must hold at least one value, since size() - 1 would wrap on an empty one.
        const uint64_t v = values[std::min(*at, values.size() - 1)];
        ++*at;
        return v;
    };
}

// The prefix and 16 hexadecimal digits, which is the boundary made from the random value 0xaa.
// Tests pair it with Sequence({0xaa}).
const std::string kBoundaryA = std::string(kCrashFormBoundaryPrefix) + "00000000000000aa";
const std::string kBoundaryB = std::string(kCrashFormBoundaryPrefix) + "00000000000000bb";

TEST(CrashUploadForm, PartsComeInOrderWithTheDemoAsAFile)
{
    for (bool withDemo : {false, true}) {
        SCOPED_TRACE(withDemo ? "with a demo" : "without a demo");
        CrashUploadForm form = SampleForm();
        form.mHasDemo = withDemo;
        // The length is given because the bytes include a zero, where a plain literal would end.
        // The 13 bytes also hold a line break and a byte that is not ASCII.
        form.mDemoBytes = std::string("DMO\0\r\n\xff bytes", 13);
        const std::string body = BuildCrashReportBody(form, kBoundaryA);
        std::vector<Part> parts;
        ASSERT_TRUE(SplitParts(body, kBoundaryA, parts));
        // Two extra fields in name order, the five fixed ones, the demo.
        ASSERT_EQ(parts.size(), withDemo ? 8u : 7u);
        const std::pair<std::string, std::string> expected[] = {
            {"alpha", "first"},
            {"zeta", "last"},
            {"prod", form.mProduct},
            {"version", form.mVersion},
            {"usertext", form.mUserText},
            {"errortitle", form.mErrorTitle},
            {"errortext", form.mErrorText},
        };
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(parts[i].head, FieldHead(expected[i].first)) << i;
            EXPECT_EQ(parts[i].content, expected[i].second) << i;
        }
        if (withDemo) {
            EXPECT_EQ(parts[7].head, "Content-Disposition: form-data; name=\"demofile\"; filename=\"mirelk.dmo\"\r\n"
                                     "Content-Type: application/octet-stream\r\n");
            EXPECT_EQ(parts[7].content, form.mDemoBytes);
        }
    }
}

TEST(CrashUploadForm, FieldNamesCannotBreakOutOfTheirQuotes)
{
    CrashUploadForm form;
    form.mExtraFields = {{"a\"b\r\nX-Evil: 1", "v"}};
    const std::string body = BuildCrashReportBody(form, kBoundaryA);
    std::vector<Part> parts;
    ASSERT_TRUE(SplitParts(body, kBoundaryA, parts));
    // The quote and both line break characters become percent codes, so the name stays inside one
    // header line. The colon and the space pass unchanged.
    EXPECT_EQ(parts[0].head, FieldHead("a%22b%0D%0AX-Evil: 1"));
}

TEST(CrashUploadForm, TheRequestHeadAnnouncesTheBodyItCarries)
{
    const CrashUploadForm form = SampleForm();
    const std::string body = BuildCrashReportBody(form, kBoundaryA);
    const std::string request = BuildCrashReportRequest("reports.example:8080", kBoundaryA, body);
    // The first empty line ends the request's head. The form's parts have empty lines of their own
    // further on.
    const size_t headEnd = request.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    std::string head = "POST /praxel_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    head += kBoundaryA;
    head += "\r\nUser-Agent: Mozilla/4.0 (compatible; mirelk)\r\nHost: reports.example:8080\r\nContent-Length: ";
    head += std::to_string(body.size());
    head += "\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(request.substr(0, headEnd + 4), head);
    // Every byte after the empty line is counted.
    EXPECT_EQ(request.substr(headEnd + 4), body);
}

TEST(CrashUploadForm, ABoundaryFoundInAnyPartIsDrawnAgain)
{
    struct Case {
        const char* name;
        // Puts the given boundary into one place of the form. The entries below capture nothing,
        // so a plain function pointer can hold them.
        void (*plant)(CrashUploadForm&, const std::string&);
    };
    const Case cases[] = {
        {"report", [](CrashUploadForm& f, const std::string& b) { f.mErrorText += b; }},
        {"user text", [](CrashUploadForm& f, const std::string& b) { f.mUserText = std::string("--") + b + "--"; }},
        {"title", [](CrashUploadForm& f, const std::string& b) { f.mErrorTitle = b; }},
        {"extra value", [](CrashUploadForm& f, const std::string& b) { f.mExtraFields["x"] = b; }},
        {"extra name", [](CrashUploadForm& f, const std::string& b) { f.mExtraFields[b] = "x"; }},
        {"demo", [](CrashUploadForm& f, const std::string& b) {
             f.mHasDemo = true;
             f.mDemoBytes = std::string("\r\n--") + b + "\r\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashUploadForm form = SampleForm();
        c.plant(form, kBoundaryA);
        // The first draw, 0xaa, gives the planted boundary and is refused. The second, 0xbb, is
        // found nowhere in the form and is taken.
        EXPECT_EQ(ChooseFormBoundary(form, Sequence({0xaa, 0xbb})), kBoundaryB);
        std::vector<Part> parts;
        EXPECT_TRUE(SplitParts(BuildCrashReportBody(form, kBoundaryB), kBoundaryB, parts));
        // The sample form makes 7 parts, 2 of them extra fields. Planting an extra name or value
        // adds a third extra field, so 7 + (3 - 2) = 8, and the demo case has 8 through its file
        // part.
        EXPECT_EQ(parts.size(), form.mHasDemo ? 8u : 7u + (form.mExtraFields.size() - 2));
    }
    // A source that keeps colliding gives no boundary at all.
    CrashUploadForm form = SampleForm();
    form.mErrorText = kBoundaryA;
    // The source repeats its last value for ever, so this also shows that the search gives up
    // instead of looping.
    EXPECT_EQ(ChooseFormBoundary(form, Sequence({0xaa})), "");
    // A demo that is not sent does not count.
    form = SampleForm();
    form.mDemoBytes = kBoundaryA;
    EXPECT_EQ(ChooseFormBoundary(form, Sequence({0xaa})), kBoundaryA);
}

TEST(CrashUploadForm, BoundariesDifferFromUploadToUpload)
{
    const CrashUploadForm form = SampleForm();
    BoundaryRandom random = SystemBoundaryRandom();
    const std::string first = ChooseFormBoundary(form, random);
    const std::string second = ChooseFormBoundary(form, random);
    // 16 digits are the full width of one 64-bit random value, with leading zeros kept.
    EXPECT_EQ(first.size(), std::string(kCrashFormBoundaryPrefix).size() + 16);
    EXPECT_LE(first.size(), 70u); // the longest a boundary may be
    EXPECT_NE(first, second);
}

TEST(CrashUploadForm, OnlyAPlainHostCanStandInTheHead)
{
    // A name or address with an optional port passes. Empty text, spaces, line breaks and a full
    // URL are refused, because the host is copied into the Host line of the request.
    const std::pair<const char*, bool> cases[] = {
        {"reports.example", true}, {"127.0.0.1:8080", true}, {"", false},
        {"evil\r\nX: 1", false},   {"a b", false},          {"http://host/path", false},
    };
    for (const auto& [host, usable] : cases)
        EXPECT_EQ(IsUsableUploadHost(host), usable) << host;
}

// Polls until the upload has ended; the limit only keeps a broken build from
// hanging.
int WaitForEnd(CrashUploader& uploader)
{
    int result = HTTPTransfer::RESULT_NOT_COMPLETED;
    // 3000 polls of 10 ms are about 30 seconds. After that the unfinished result is returned, and
    // the caller's comparison fails.
    for (int i = 0; i < 3000; ++i) {
        result = uploader.Poll();
        if (result != HTTPTransfer::RESULT_NOT_COMPLETED && result != HTTPTransfer::RESULT_NOT_STARTED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return result;
}

TEST(CrashUploader, TheServerReceivesTheWholeFormWithTheDemoFile)
{
    testsupport::TempDir dir;
    std::string demo;
    // 7 is odd, so the low byte runs through all 256 values, zero and line break bytes included.
    // The size makes the server put the request together from many reads of at most 4096 bytes.
    for (int i = 0; i < 100000; ++i)
        demo.push_back(char(i * 7));
    testsupport::WriteFile(dir / "rec.dmo", demo);

    CrashReportServer server;
    CrashUploader uploader;
    CrashUploadForm form = SampleForm();
    form.mHasDemo = true;
    // The form's own demo bytes are left empty: the content expected in the last part comes from
    // this path.
    uploader.Start(server.Host(), form, dir / "rec.dmo");
    ASSERT_EQ(WaitForEnd(uploader), HTTPTransfer::RESULT_DONE);

    const std::vector<std::string> requests = server.Requests();
    // The server stores a request before it answers, so the request is in the list once the upload
    // is done.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request, uploader.LastRequest());
    const size_t boundaryAt = request.find("boundary=");
    ASSERT_NE(boundaryAt, std::string::npos);
    const std::string boundary = request.substr(boundaryAt + 9, request.find("\r\n", boundaryAt) - boundaryAt - 9);
    // The prefix is 27 characters long, which with 16 digits makes a boundary of 43.
    EXPECT_EQ(boundary.compare(0, 27, kCrashFormBoundaryPrefix), 0);
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    EXPECT_NE(request.find(std::string("\r\nHost: ") + server.Host() + "\r\n"), std::string::npos);
    EXPECT_NE(request.find(std::string("\r\nContent-Length: ") + std::to_string(body.size()) + "\r\n"), std::string::npos);
    std::vector<Part> parts;
    ASSERT_TRUE(SplitParts(body, boundary, parts));
    ASSERT_EQ(parts.size(), 8u);
    EXPECT_EQ(parts[6].content, form.mErrorText);
    EXPECT_EQ(parts[7].content, demo);
}

TEST(CrashUploader, ADemoThatCannotBeReadGoesAsAnEmptyPart)
{
    testsupport::TempDir dir;
    CrashReportServer server;
    CrashUploader uploader;
    CrashUploadForm form = SampleForm();
    form.mHasDemo = true;
    uploader.Start(server.Host(), form, dir / "missing.dmo");
    ASSERT_EQ(WaitForEnd(uploader), HTTPTransfer::RESULT_DONE);
    const std::string request = uploader.LastRequest();
    // The empty line is followed directly by the next delimiter's CRLF, so the file part is there
    // with no content. The missing file does not stop the report.
    EXPECT_NE(request.find("filename=\"mirelk.dmo\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n--"),
              std::string::npos);
}

TEST(CrashUploader, NothingIsSentWithoutAUsableHostOrBoundary)
{
    CrashReportServer server;
    {
        CrashUploader uploader;
        CrashUploadForm form = SampleForm();
        form.mErrorText = kBoundaryA;
        uploader.Start(server.Host(), form, {}, Sequence({0xaa}));
        EXPECT_EQ(WaitForEnd(uploader), HTTPTransfer::RESULT_SEND_FAIL);
        uploader.Start("bad host\r\n", SampleForm());
        EXPECT_EQ(WaitForEnd(uploader), HTTPTransfer::RESULT_SEND_FAIL);
    }
    // Read after the block has destroyed the uploader, so neither refused start can still be
    // opening a connection.
    EXPECT_EQ(server.Accepted(), 0);
}

TEST(CrashUploader, AnAbortEndsAnUploadTheServerHolds)
{
    CrashReportServer server(""); // never answers
    CrashUploader uploader;
    uploader.Start(server.Host(), SampleForm());
    // Waits up to about 15 seconds for the connection, so that the abort meets an upload that the
    // server already holds.
    for (int i = 0; i < 3000 && server.Accepted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(uploader.Poll(), HTTPTransfer::RESULT_NOT_COMPLETED);
    uploader.Abort();
    EXPECT_EQ(WaitForEnd(uploader), HTTPTransfer::RESULT_ABORTED);
}

} // namespace
} // namespace KorvoTest
