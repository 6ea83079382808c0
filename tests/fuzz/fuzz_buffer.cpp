// Drives Buffer with arbitrary input: part of it is loaded with SetData and
// read back by a sequence of reads of every kind; the same input then drives a
// sequence of writes whose values must read back exactly.
#include "core/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    // An explicit abort still works in builds where NDEBUG turns assert off, and libFuzzer reports
    // it as a crash.
    if (!condition)
        std::abort();
}

// Hands out input bytes; zeros once they run out.
struct Input {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool More() const { return pos < size; }
    // Past the end pos stays put, so More() remains false and a half-read operation completes with
    // zeros.
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint32_t Long()
    {
        uint32_t v = 0;
        // Least significant byte first: 01 02 00 00 gives 0x0201, or 513.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
};

void CheckCursors(const Korvo::Buffer& b)
{
    Check(b.mReadBitPos >= 0);
    // The cursor counts bits and may rest exactly on the end, but not pass it.
    Check(static_cast<std::size_t>(b.mReadBitPos) <= b.mData.size() * 8);
    Check(b.GetDataLen() >= 0);
    Check((b.GetDataPtr() == nullptr) == b.mData.empty());
}

void ReadLoaded(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    Input in{data + 2, size - 2};
    // The modulus is one more than the payload size, so a split of nothing or of everything is
    // possible. With 12 bytes starting 05 01, the header gives 261 and 261 % 11 = 8: eight bytes
    // are loaded and the last two select reads.
    const std::size_t split = (data[0] | (data[1] << 8)) % (in.size + 1);

    Korvo::Buffer b;
    b.SetData(in.data, static_cast<int>(split));
    in.pos = split;
    Check(b.GetDataLen() == static_cast<int>(split));

    std::vector<uint8_t> scratch;
    while (in.More()) {
        const uint8_t op = in.Byte();
        switch (op % 9) {
        case 0: b.ReadByte(); break;
        // Going through int8_t gives counts from -47 to 47, so negative and zero widths are tried
        // as well as those above 32. The top bit of op picks the second argument independently:
        // 0x01 and 0x88 both land here.
        case 1: b.ReadNumBits(static_cast<int8_t>(in.Byte()) % 48, (op & 0x80) != 0); break;
        case 2: b.ReadBoolean(); break;
        case 3: b.ReadLong(); break;
        case 4: Check(b.ReadString().size() < 32768); break;
        case 5:
            // A size of 0 is possible, in which case data() may be null.
            scratch.assign(in.Byte(), 0xAA);
            b.ReadBytes(scratch.data(), static_cast<int>(scratch.size()));
            break;
        case 6: b.SeekFront(); break;
        case 7: Check(b.AtEnd() == (b.mReadBitPos >= b.mDataBitSize)); break;
        case 8: {
            // A bit cursor that is not byte-aligned.
            const int32_t before = b.mReadBitPos;
            const int32_t v = b.ReadNumBits(3, true);
            const int32_t taken = b.mReadBitPos - before;
            // Near the end fewer than three bits may be left, so the value is judged only when all
            // three were taken. The range -4 to 7 admits both the signed and the unsigned reading
            // of three bits.
            Check(taken >= 0 && taken <= 3);
            Check(taken != 3 || (v >= -4 && v <= 7));
            break;
        }
        }
        CheckCursors(b);
    }
}

void RoundTrip(const uint8_t* data, std::size_t size)
{
    enum Kind { Bits, Byte, Long, Bool, Str, Raw };
    struct Item {
        Kind kind = Bits;
        int bits = 0;
        uint32_t value = 0;
        std::string text;
    };

    Input in{data, size};
    std::vector<Item> items;
    int64_t totalBits = 0;
    Korvo::Buffer b;
    // Each item takes at least its op byte, so the loop ends with the input; the cap also bounds
    // the items kept for comparison.
    while (in.More() && items.size() < 4096) {
        const uint8_t op = in.Byte();
        Item it;
        it.kind = static_cast<Kind>(op % 6);
        switch (it.kind) {
        case Bits:
            it.bits = in.Byte() % 33;
            it.value = in.Long();
            // Only the low bits are written, so the expected value is cut to match: 5 bits of 0xFF
            // leave 31. A width of 32 skips the mask, because shifting a 32-bit value by 32 is
            // undefined.
            if (it.bits < 32)
                it.value &= (1u << it.bits) - 1;
            b.WriteNumBits(static_cast<int32_t>(it.value), it.bits);
            totalBits += it.bits;
            break;
        case Byte:
            it.value = in.Byte();
            b.WriteByte(static_cast<uint8_t>(it.value));
            totalBits += 8;
            break;
        case Long:
            it.value = in.Long();
            b.WriteLong(static_cast<int32_t>(it.value));
            totalBits += 32;
            break;
        case Bool:
            it.value = in.Byte() & 1;
            b.WriteBoolean(it.value != 0);
            // A boolean occupies a whole byte, not one bit.
            totalBits += 8;
            break;
        case Str:
        case Raw:
            // The text may be empty or hold NULs, so lengths must come from size(), not from a
            // terminator.
            for (int n = in.Byte() % 40; n > 0; --n)
                it.text.push_back(static_cast<char>(in.Byte()));
            if (it.kind == Str) {
                b.WriteString(it.text);
                // A string carries 16 bits of length ahead of its characters, so "abc" takes 40
                // bits; Raw has no prefix, and its reader must already know the size.
                totalBits += 16;
            } else {
                b.WriteBytes(reinterpret_cast<const uint8_t*>(it.text.data()), static_cast<int>(it.text.size()));
            }
            totalBits += 8 * static_cast<int64_t>(it.text.size());
            break;
        }
        items.push_back(it);
    }
    Check(b.mDataBitSize == totalBits);
    Check(b.mWriteBitPos == totalBits);
    // A partly filled last byte counts whole: 13 bits need 2 bytes.
    Check(static_cast<int64_t>(b.mData.size()) == (totalBits + 7) / 8);

    // Read it back from a loaded copy as well as from the writer itself.
    Korvo::Buffer loaded;
    loaded.SetData(b.GetDataPtr(), b.GetDataLen());
    for (Korvo::Buffer* r : {&b, &loaded}) {
        for (const Item& it : items) {
            switch (it.kind) {
            // Read unsigned, since a set top bit would otherwise come back sign-extended and
            // differ from the masked value.
            case Bits: Check(static_cast<uint32_t>(r->ReadNumBits(it.bits, false)) == it.value); break;
            case Byte: Check(r->ReadByte() == it.value); break;
            case Long: Check(static_cast<uint32_t>(r->ReadLong()) == it.value); break;
            case Bool: Check(r->ReadBoolean() == (it.value != 0)); break;
            case Str: Check(r->ReadString() == it.text); break;
            case Raw: {
                std::string got(it.text.size(), '\0');
                r->ReadBytes(reinterpret_cast<uint8_t*>(got.data()), static_cast<int>(got.size()));
                Check(got == it.text);
                break;
            }
            }
        }
        // The loaded copy's length is whole bytes, so only the writer is at its end.
        Check(r->mReadBitPos == totalBits);
        Check(r != &b || r->AtEnd());
    }

    // Writing on after a load that left the write cursor beyond the new
    // bytes must stay inside the array.
    const std::size_t keep = size ? data[0] % (b.mData.size() + 1) : 0;
    // The source is the buffer's own storage, so this also exercises loading from itself.
    b.SetData(b.GetDataPtr(), static_cast<int>(keep));
    b.WriteByte(0x5A);
    // Thirteen is not a multiple of 8, so the string after it starts at another offset within a
    // byte than the byte before it did.
    b.WriteNumBits(-1, 13);
    b.WriteString("ok");
    CheckCursors(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Both passes build their own Input and Buffer, so neither depends on the other; inputs under
    // two bytes reach only the second.
    ReadLoaded(data, size);
    RoundTrip(data, size);
    return 0;
}
