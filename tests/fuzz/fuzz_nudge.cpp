// A datagram on the single-instance lock's nudge socket, where any process
// may send, as recvmsg gives it: the input's first byte holds the message
// flags (bit 0 cut short, bit 1 control cut short), the second the
// datagram's length (up to the 13 bytes the holder reads), then the datagram,
// and the rest is the control block. Only the exact token, whole, with our
// user's credentials is a nudge; every descriptor listed lies inside the
// control block, and nothing outside either buffer is read.
#include "platform/system/SingleInstance.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr uint32_t kUser = 1000;
constexpr std::string_view kToken = "KorvoNudge/1";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int flags = ((data[0] & 1) != 0 ? MSG_TRUNC : 0) | ((data[0] & 2) != 0 ? MSG_CTRUNC : 0);
    const std::size_t length = std::min<std::size_t>(data[1] % 14, size - 2);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), length);
    const std::size_t controlLength = size - 2 - length;
    // Exactly as long as the block, so that a read past it is seen.
    auto* control = static_cast<unsigned char*>(std::malloc(controlLength == 0 ? 1 : controlLength));
    if (controlLength != 0)
        std::memcpy(control, data + 2 + length, controlLength);
    const platform::NudgeDatagram got = platform::ReadNudgeDatagram(bytes, flags, control, controlLength, kUser);
    std::free(control);

    if (got.nudge)
        Check(bytes == kToken && flags == 0 && controlLength >= CMSG_LEN(sizeof(ucred)));
    Check(got.passedDescriptors.size() * sizeof(int) <= controlLength);
    return 0;
}
