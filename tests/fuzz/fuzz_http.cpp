// Reads the input as a server's answer to an HTTP transfer, received the way
// the transfer's worker receives it: in pieces of at most 256 bytes, a piece
// only when the last step read nothing, until the answer ends or the
// connection closes. The first byte chooses the piece sizes. No answer may
// make the reader crash, loop, or keep more than its limits.
#include "framework/net/HTTPResponseReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    uint32_t state = data[0] * 2654435761u + 1;
    const char* response = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    Korvo::HTTPResponseReader reader;
    std::string content;
    std::size_t given = 0;
    bool moved = false;
    std::size_t stepsSinceData = 0;
    while (true) {
        if (!moved) {
            if (given >= length) {
                reader.InputEnded(); // the connection closed
                break;
            }
            state = state * 1103515245u + 12345u;
            std::size_t piece = 1 + (state >> 16) % 256;
            if (piece > length - given)
                piece = length - given;
            reader.Take(response + given, piece);
            given += piece;
            stepsSinceData = 0;
        }
        moved = reader.Step(content);
        // A step that reads goes on through the bytes there: a few header
        // or chunk lines per byte at most.
        Check(++stepsSinceData <= 2 * 256 + 4);
        if (reader.Ended())
            break;
    }

    const int result = reader.Result();
    Check(reader.Ended());
    Check(result == Korvo::HTTPResponseReader::kFine || result == Korvo::HTTPResponseReader::kNotFound ||
          result == Korvo::HTTPResponseReader::kRefused || result == Korvo::HTTPResponseReader::kCutShort);
    Check(content.size() <= length);
    Check(content.size() <= Korvo::HTTPResponseReader::kMaxContentBytes);
    return 0;
}
