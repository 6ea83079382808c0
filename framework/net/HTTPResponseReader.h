// Reads an HTTP response as it arrives, for HTTPTransfer: the status line and
// the two headers that decide how the body comes (chunked or plain, and its
// length), then the body into the caller's content.
//
// Bytes are handed in as they are received (Take); each Step reads one header
// line, one chunk-size line or the part of the body that is there. A step
// that could not go on asks for more bytes: the caller receives before the
// next step. Every read stays inside the bytes received, and what is kept of
// them is bounded: the reader never holds more than one unfinished line of
// kMaxLineBytes, and the content never grows past kMaxContentBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvo {

class HTTPResponseReader {
public:
    // The largest body taken; a longer one is an answer we do not take.
    static constexpr std::size_t kMaxContentBytes = 16u * 1024u * 1024u;
    // The longest header line or chunk-size line waited for.
    static constexpr std::size_t kMaxLineBytes = 64u * 1024u;

    // The response's own verdict: 2 while it is acceptable so far, 3 for the
    // status 404, 4 for another status than 200, for a status line too short
    // to hold a status, and for a body or a line over the limits; 6 for a
    // response the connection cut short. The values are the transfer's
    // results.
    enum { kFine = 2, kNotFound = 3, kRefused = 4, kCutShort = 6 };

    // Appends received bytes.
    void Take(const char* data, std::size_t length);
    // One step of reading; body bytes are appended to content. True when the
    // step read something, so that the next one may go on without receiving.
    bool Step(std::string& content);
    // The connection closed (or failed) after the bytes taken so far. A
    // response still in its header, short of its announced length, or
    // without its last chunk is cut short; a body without a length ends
    // here whole.
    void InputEnded();
    // The response is complete (the last chunk, the announced length),
    // refused or cut short.
    bool Ended() const { return mEnded; }
    int Result() const { return mResult; }

private:
    bool StepHeader();
    bool StepChunked(std::string& content);
    bool StepPlain(std::string& content);
    // The received bytes after the read position.
    std::size_t Available() const { return mPos < mBuffer.size() ? mBuffer.size() - mPos : 0; }
    // Finds the next CR LF from the read position; refuses the response when
    // none comes within kMaxLineBytes.
    bool FindLineEnd(std::size_t& end);
    void Refuse(int result);

    std::string mBuffer; // received bytes not yet dropped
    // Read position in mBuffer; after a chunk it may stand up to 2 bytes past
    // the end (over a CR LF that has not arrived yet).
    std::size_t mPos = 0;
    bool mInHeader = true;
    bool mChunked = false;
    int64_t mLengthLeft = 0; // the announced length still to come; < 1: none announced
    bool mChunkOpen = false;
    int64_t mChunkLeft = 0;
    bool mEnded = false;
    int mResult = kFine;
};

} // namespace Korvo
