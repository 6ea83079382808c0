// Byte and bit stream used for every binary record the game keeps (profiles,
// the score table, saved boards, demo recordings, registry blobs).
//
// Values are appended at a write cursor and read back from a separate read
// cursor; both count bits, so values of any width pack tightly. Bit p lives in
// byte p / 8 at bit p % 8 from the least significant end, and multi-bit values
// go least significant bit first, so byte-aligned values come out little-endian.
//
// Writing appends: it assumes the write cursor sits at the end of the data, as
// it does for a buffer filled from empty. A buffer loaded with SetData is read.
// Reading never fails: past the end ReadByte gives 0 without moving and
// ReadNumBits gives the bits it could take; callers check AtEnd.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvo {

class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer();

    // Frees the bytes; data length and both cursors go back to 0.
    void Clear();
    // Replaces the bytes with a copy of count bytes; the data length becomes
    // 8 * count. The cursors are not moved (callers Clear first).
    void SetData(const uint8_t* data, int count);
    // The same, taking the bytes themselves (no copy).
    void SetData(std::vector<uint8_t>&& data);
    // The first byte, or null while the buffer holds no bytes.
    uint8_t* GetDataPtr();
    const uint8_t* GetDataPtr() const;
    // The data length in whole bytes, a partly used last byte counted.
    int GetDataLen() const;
    void SeekFront();
    bool AtEnd() const;

    void WriteByte(uint8_t value);
    // The low bitCount bits of value, least significant first.
    void WriteNumBits(int32_t value, int bitCount);
    // One byte, 1 or 0.
    void WriteBoolean(bool value);
    // Four bytes, least significant first.
    void WriteLong(int32_t value);
    // The length as two bytes (low first), then the bytes; no terminator.
    // A text of 65,536 bytes or more does not fit the length: it is refused
    // (false, nothing written) rather than corrupting the stream.
    bool WriteString(const std::string& text);
    void WriteBytes(const uint8_t* data, int count);

    // 0 without moving when no whole byte is left.
    uint8_t ReadByte();
    // How many bytes ReadByte can still give before it answers 0. A reader
    // that takes a length from the data bounds it by this.
    int32_t BytesLeft() const;
    // bitCount bits, least significant first; with signExtend a last bit of 1
    // sets bits bitCount..31 as well.
    int32_t ReadNumBits(int bitCount, bool signExtend);
    // Any non-zero byte is true.
    bool ReadBoolean();
    int32_t ReadLong();
    // Empty when the stored length has its top bit set (32768 or more).
    std::string ReadString();
    void ReadBytes(uint8_t* dest, int count);

    std::vector<uint8_t> mData;
    int32_t mDataBitSize = 0; // data length in bits
    int32_t mReadBitPos = 0;
    int32_t mWriteBitPos = 0;

private:
    // Makes sure byte index exists, padding with zero bytes.
    void EnsureByte(int32_t index);
};

} // namespace Korvo
