#include "core/Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Korvo {

namespace {

// Bit counts and cursors are signed 32-bit, which bounds a buffer to this many
// bytes; data beyond it could not be addressed, so it is never taken in.
constexpr int32_t kMaxBytes = std::numeric_limits<int32_t>::max() / 8;
constexpr int32_t kMaxBits = kMaxBytes * 8;

} // namespace

Buffer::~Buffer() = default;

void Buffer::Clear()
{
    std::vector<uint8_t>().swap(mData);
    mDataBitSize = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

void Buffer::SetData(const uint8_t* data, int count)
{
    if (!data || count < 0)
        count = 0;
    count = std::min(count, kMaxBytes);
    mData.assign(data, data + count);
    mDataBitSize = count * 8;
}

void Buffer::SetData(std::vector<uint8_t>&& data)
{
    if (data.size() > static_cast<std::size_t>(kMaxBytes))
        data.resize(static_cast<std::size_t>(kMaxBytes));
    mData = std::move(data);
    mDataBitSize = static_cast<int32_t>(mData.size()) * 8;
}

uint8_t* Buffer::GetDataPtr()
{
    return mData.empty() ? nullptr : mData.data();
}

const uint8_t* Buffer::GetDataPtr() const
{
    return mData.empty() ? nullptr : mData.data();
}

int Buffer::GetDataLen() const
{
    return static_cast<int>((static_cast<int64_t>(mDataBitSize) + 7) / 8);
}

void Buffer::SeekFront()
{
    mReadBitPos = 0;
}

bool Buffer::AtEnd() const
{
    return mReadBitPos >= mDataBitSize;
}

void Buffer::EnsureByte(int32_t index)
{
    // Only reachable when the write cursor was left beyond bytes that SetData
    // replaced; pad so the write stays inside the array.
    if (static_cast<std::size_t>(index) >= mData.size())
        mData.resize(static_cast<std::size_t>(index) + 1, 0);
}

void Buffer::WriteByte(uint8_t value)
{
    if (mWriteBitPos > kMaxBits - 8 || mData.size() >= static_cast<std::size_t>(kMaxBytes))
        return;
    const int32_t w = mWriteBitPos;
    if (w % 8 == 0) {
        mData.push_back(value);
    } else {
        const int s = w % 8;
        EnsureByte(w / 8);
        mData[static_cast<std::size_t>(w / 8)] |= static_cast<uint8_t>(value << s);
        mData.push_back(static_cast<uint8_t>(value >> (8 - s)));
    }
    mWriteBitPos = w + 8;
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteNumBits(int32_t value, int bitCount)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < bitCount; ++i) {
        if (mWriteBitPos >= kMaxBits || mData.size() >= static_cast<std::size_t>(kMaxBytes))
            break;
        if (mWriteBitPos % 8 == 0)
            mData.push_back(0);
        // Bits above the 32 of the value are zero.
        if (i < 32 && ((bits >> i) & 1u)) {
            EnsureByte(mWriteBitPos / 8);
            mData[static_cast<std::size_t>(mWriteBitPos / 8)] |= static_cast<uint8_t>(1u << (mWriteBitPos % 8));
        }
        ++mWriteBitPos;
    }
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteBoolean(bool value)
{
    WriteByte(value ? 1 : 0);
}

void Buffer::WriteLong(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    WriteByte(static_cast<uint8_t>(v));
    WriteByte(static_cast<uint8_t>(v >> 8));
    WriteByte(static_cast<uint8_t>(v >> 16));
    WriteByte(static_cast<uint8_t>(v >> 24));
}

bool Buffer::WriteString(const std::string& text)
{
    const std::size_t len = text.size();
    if (len > 0xFFFF)
        return false;
    WriteByte(static_cast<uint8_t>(len));
    WriteByte(static_cast<uint8_t>(len >> 8));
    for (char c : text)
        WriteByte(static_cast<uint8_t>(c));
    return true;
}

void Buffer::WriteBytes(const uint8_t* data, int count)
{
    if (!data)
        return;
    for (int i = 0; i < count; ++i)
        WriteByte(data[i]);
}

uint8_t Buffer::ReadByte()
{
    const int32_t r = mReadBitPos;
    const std::size_t size = mData.size();
    // A partly used byte counts as used: a whole byte must be left.
    if (static_cast<std::size_t>((r + 7) / 8) >= size)
        return 0;
    uint8_t result;
    if (r % 8 == 0) {
        result = mData[static_cast<std::size_t>(r / 8)];
    } else {
        const int s = r % 8;
        const std::size_t i = static_cast<std::size_t>(r / 8);
        result = static_cast<uint8_t>((mData[i] >> s) | (mData[i + 1] << (8 - s)));
    }
    mReadBitPos = r + 8;
    return result;
}

int32_t Buffer::BytesLeft() const
{
    // As ReadByte counts: a partly used byte counts as used.
    const std::size_t used = static_cast<std::size_t>((mReadBitPos + 7) / 8);
    return used < mData.size() ? static_cast<int32_t>(mData.size() - used) : 0;
}

int32_t Buffer::ReadNumBits(int bitCount, bool signExtend)
{
    uint32_t result = 0;
    bool lastBit = false;
    bool tookAny = false;
    for (int i = 0; i < bitCount; ++i) {
        const std::size_t byteIndex = static_cast<std::size_t>(mReadBitPos / 8);
        if (byteIndex >= mData.size())
            break;
        const bool bit = ((mData[byteIndex] >> (mReadBitPos % 8)) & 1u) != 0;
        ++mReadBitPos;
        tookAny = true;
        lastBit = bit;
        // Bits beyond the 32 of the result are consumed but not kept.
        if (bit && i < 32)
            result |= 1u << i;
    }
    if (signExtend && tookAny && lastBit) {
        for (int i = std::max(bitCount, 0); i < 32; ++i)
            result |= 1u << i;
    }
    return static_cast<int32_t>(result);
}

bool Buffer::ReadBoolean()
{
    return ReadByte() != 0;
}

int32_t Buffer::ReadLong()
{
    uint32_t v = ReadByte();
    v |= static_cast<uint32_t>(ReadByte()) << 8;
    v |= static_cast<uint32_t>(ReadByte()) << 16;
    v |= static_cast<uint32_t>(ReadByte()) << 24;
    return static_cast<int32_t>(v);
}

std::string Buffer::ReadString()
{
    const uint8_t low = ReadByte();
    const uint8_t high = ReadByte();
    if (high & 0x80)
        return std::string();
    const int len = low | (high << 8);
    std::string text(static_cast<std::size_t>(len), '\0');
    ReadBytes(reinterpret_cast<uint8_t*>(text.data()), len);
    return text;
}

void Buffer::ReadBytes(uint8_t* dest, int count)
{
    if (!dest || count <= 0)
        return;
    if (mReadBitPos % 8 != 0) {
        for (int i = 0; i < count; ++i)
            dest[i] = ReadByte();
        return;
    }
    // On a byte boundary the bytes there are copied whole; what lies past
    // the end reads as zeros, the cursor staying at the end, as ReadByte
    // gives it.
    const std::size_t at = static_cast<std::size_t>(mReadBitPos / 8);
    const std::size_t left = mData.size() > at ? mData.size() - at : 0;
    const std::size_t taken = std::min(left, static_cast<std::size_t>(count));
    if (taken > 0)
        std::memcpy(dest, mData.data() + at, taken);
    std::fill(dest + taken, dest + count, uint8_t(0));
    mReadBitPos += static_cast<int32_t>(taken * 8);
}

} // namespace Korvo
