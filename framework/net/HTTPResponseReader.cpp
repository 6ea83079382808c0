#include "framework/net/HTTPResponseReader.h"

#include "core/StringUtil.h"

#include <algorithm>

namespace Korvo {

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The number of the leading decimal digits of text, no more than limit + 1
// (any larger number is as refused as that one).
int64_t LeadingNumber(const std::string& text, std::size_t from, int64_t limit)
{
    int64_t value = 0;
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            return limit + 1;
    }
    return value;
}

} // namespace

void HTTPResponseReader::Take(const char* data, std::size_t length)
{
    // What lies before the read position has been read: drop it, so that
    // only the unfinished part stays.
    std::size_t done = std::min(mPos, mBuffer.size());
    mBuffer.erase(0, done);
    mPos -= done;
    mBuffer.append(data, length);
}

void HTTPResponseReader::Refuse(int result)
{
    mResult = result;
    mEnded = true;
}

bool HTTPResponseReader::FindLineEnd(std::size_t& end)
{
    end = mPos < mBuffer.size() ? mBuffer.find("\r\n", mPos) : std::string::npos;
    if (end != std::string::npos)
        return true;
    if (Available() > kMaxLineBytes)
        Refuse(kRefused);
    return false;
}

bool HTTPResponseReader::Step(std::string& content)
{
    if (mEnded)
        return false;
    if (mInHeader)
        return StepHeader();
    return mChunked ? StepChunked(content) : StepPlain(content);
}

void HTTPResponseReader::InputEnded()
{
    if (mEnded)
        return;
    // Only a plain body without an announced length ends with the connection.
    if (mInHeader || mChunked || mLengthLeft > 0)
        Refuse(kCutShort);
    else
        mEnded = true;
}

bool HTTPResponseReader::StepHeader()
{
    std::size_t end = 0;
    if (!FindLineEnd(end))
        return false;
    const std::string line = mBuffer.substr(mPos, end - mPos);
    mPos = end + 2;

    if (StartsWith(line, "HTTP/1.")) {
        // "HTTP/1.x " and three digits: a shorter line holds no status.
        if (line.size() < 12) {
            Refuse(kRefused);
            return true;
        }
        const std::string status = line.substr(9, 3);
        if (status == "404")
            Refuse(kNotFound);
        else if (status != "200")
            Refuse(kRefused);
        return true;
    }
    if (line == "Transfer-Encoding: chunked" ||
        (StartsWith(line, "Transfer-Encoding: ") && line.compare(19, std::string::npos, "identity") != 0))
        mChunked = true;
    if (StartsWith(line, "Content-Length: ")) {
        mLengthLeft = LeadingNumber(line, 16, int64_t(kMaxContentBytes));
        if (mLengthLeft > int64_t(kMaxContentBytes))
            Refuse(kRefused);
    }
    if (line.empty())
        mInHeader = false;
    return true;
}

bool HTTPResponseReader::StepChunked(std::string& content)
{
    const std::size_t before = mPos;
    if (!mChunkOpen) {
        std::size_t end = 0;
        if (!FindLineEnd(end))
            return false;
        const std::string size = Trim(mBuffer.substr(mPos, end - mPos));
        int value = 0;
        if (!StringToInt("0x" + size, value)) {
            mEnded = true; // a size line we cannot read
            return true;
        }
        // Read, the size is hexadecimal digits only; more than eight that
        // matter have wrapped around (maybe to 0) and stand for more than any
        // body we take, as does a size that reads negative.
        const std::size_t significant = size.size() - std::min(size.size(), size.find_first_not_of('0'));
        const std::size_t room = kMaxContentBytes - std::min(kMaxContentBytes, content.size());
        if (significant > 8 || value < 0 || std::size_t(value) > room) {
            Refuse(kRefused);
            return true;
        }
        if (value == 0) {
            mEnded = true; // the last chunk
            return true;
        }
        mChunkOpen = true;
        mChunkLeft = value;
        mPos = end + 2;
    }
    const std::size_t take = std::size_t(std::min<int64_t>(mChunkLeft, int64_t(Available())));
    content.append(mBuffer, mPos, take);
    mPos += take;
    mChunkLeft -= int64_t(take);
    if (mChunkLeft == 0) {
        mChunkOpen = false;
        mPos += 2; // over the CR LF after the chunk, arrived or not
    }
    return mPos != before;
}

bool HTTPResponseReader::StepPlain(std::string& content)
{
    std::size_t take = Available();
    if (mLengthLeft > 0)
        take = std::size_t(std::min<int64_t>(mLengthLeft, int64_t(take)));
    if (take > kMaxContentBytes - std::min(kMaxContentBytes, content.size())) {
        Refuse(kRefused);
        return true;
    }
    content.append(mBuffer, mPos, take);
    mPos += take;
    if (mLengthLeft > 0) {
        mLengthLeft -= int64_t(take);
        if (mLengthLeft == 0)
            mEnded = true;
    }
    return take > 0;
}

} // namespace Korvo
