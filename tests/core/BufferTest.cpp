/*
 * Checks the bit stream Buffer writes and reads back: values go in lowest bit first at a write
 * cursor counted in bits and come out at a separate read cursor. The stream carries no type marks,
 * so reads must repeat the order and widths of the writes. Encoding tests compare with literal
 * bytes, the mixed-width test with a bit list built without Buffer, and the past-end tests fix
 * both the result and where the cursor stops. Loading with SetData replaces the bytes but moves
 * neither cursor, which is why Clear comes first when a used buffer is loaded again.
 */
#include "core/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Korvo::Buffer;

namespace {

std::vector<uint8_t> Bytes(const Buffer& b)
{
    return b.mData;
}

// Deterministic small generator so the mixed-width test covers many offsets.
struct Lcg {
    // The seed is set by aggregate initialisation, as in Lcg{12345}. A fixed seed gives the same
    // items on each run, so a reported item number can be found again.
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
};

} // namespace

TEST(BufferEncoding, LongIsLittleEndian)
{
    Buffer b;
    b.WriteLong(0x12345678);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(b.mDataBitSize, 32);
    EXPECT_EQ(b.GetDataLen(), 4);
    EXPECT_EQ(b.ReadLong(), 0x12345678);
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferEncoding, BitsThenByteShareBytesLeastSignificantFirst)
{
    Buffer b;
    b.WriteNumBits(5, 3);
    b.WriteByte(255);
    // 5 is binary 101 and fills bits 0 to 2. Five ones of the 255 complete the first byte,
    // 11111101 or 0xFD, and the other three open the second as 0x07. Eleven bits round up to two
    // bytes.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.mDataBitSize, 11);
    EXPECT_EQ(b.GetDataLen(), 2);
    EXPECT_EQ(b.ReadNumBits(3, false), 5);
    EXPECT_EQ(b.ReadByte(), 255);
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferEncoding, StringIsSixteenBitLengthThenBytes)
{
    Buffer b;
    b.WriteString("abc");
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x03, 0x00, 0x61, 0x62, 0x63}));
    b.WriteString("");
    // The explicit count keeps the NUL inside the string, so this shows that the length prefix,
    // not a terminator, ends a string.
    b.WriteString(std::string("n\0l", 3));
    EXPECT_EQ(b.ReadString(), "abc");
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.ReadString(), std::string("n\0l", 3));
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferEncoding, StringTooLongForItsLengthIsRefused)
{
    // 65536 is one more than a 16-bit length can hold; cut to 16 bits it would become 0, and 70000
    // would become 4464, so the reader would take the characters for later values.
    Buffer b;
    b.WriteLong(7);
    EXPECT_FALSE(b.WriteString(std::string(65536, 'x')));
    EXPECT_FALSE(b.WriteString(std::string(70000, 'y')));
    // Nothing was written, so the stream after the refusal still reads.
    EXPECT_TRUE(b.WriteString("ok"));
    EXPECT_EQ(b.GetDataLen(), 4 + 2 + 2);
    EXPECT_EQ(b.ReadLong(), 7);
    EXPECT_EQ(b.ReadString(), "ok");
    EXPECT_TRUE(b.AtEnd());
    // The longest length that fits is still written as specified.
    Buffer longest;
    EXPECT_TRUE(longest.WriteString(std::string(65535, 'z')));
    EXPECT_EQ(longest.GetDataLen(), 2 + 65535);
}

TEST(BufferEncoding, BooleanIsOneByteAndAnyNonZeroReadsTrue)
{
    Buffer b;
    b.WriteBoolean(true);
    b.WriteBoolean(false);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 0}));

    // 0x80 and 0x02 both have bit 0 clear, so a reader that tested just the lowest bit would fail
    // here.
    const uint8_t data[] = {0x80, 0x00, 0x02};
    Buffer r;
    r.SetData(data, 3);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
}

TEST(BufferBits, SignExtensionFollowsTheLastBitTaken)
{
    struct Case {
        uint32_t written;
        int bits;
        bool extend;
        int32_t expected;
    };
    // The highest bit taken acts as the sign. For 101 in 3 bits it is set, so bits 3 to 31 fill
    // with ones and 5 becomes 5 - 8 = -3; for 011 it is clear and 3 stays 3. At width 32 no bits
    // are left to fill, so the extend flag makes no difference.
    const Case cases[] = {
        {0b101, 3, true, -3},
        {0b101, 3, false, 5},
        {0b011, 3, true, 3},
        {1, 1, true, -1},
        {0x7FFF, 16, true, 0x7FFF},
        {0x8000, 16, true, -32768},
        {0xFFFFFFFFu, 32, true, -1},
        {0x80000000u, 32, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        Buffer b;
        b.WriteNumBits(1, 1); // start the value at an odd offset
        b.WriteNumBits(static_cast<int32_t>(c.written), c.bits);
        // Steps over the lead bit, so that the read starts at the same odd offset as the write.
        b.ReadNumBits(1, false);
        EXPECT_EQ(b.ReadNumBits(c.bits, c.extend), c.expected) << c.written << " in " << c.bits << " bits";
    }
}

// Writes 400 random items while recording the expected bits, compares the stored bytes with that
// record bit by bit, then reads the items back. The middle step matters because a writer and
// reader sharing the same mistake would still round-trip.
TEST(BufferBits, MixedWidthsAtOddOffsetsRoundTripBitExact)
{
    enum Kind { Bits, Byte, Long, Bool, Str, Raw };
    struct Item {
        Kind kind;
        int bits;
        uint32_t value;
        std::string text;
    };

    Lcg rng{12345};
    std::vector<Item> items;
    std::vector<bool> expectedBits; // the independent picture of the stream
    // Appends the lowest n bits of v, lowest first, which is the order the stream must have.
    auto pushBits = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            expectedBits.push_back(((v >> i) & 1u) != 0);
    };

    Buffer b;
    for (int i = 0; i < 400; ++i) {
        // Braced initialisers are evaluated left to right, so the draw for the kind comes before
        // the draw for the value. With a call in parentheses the order would be open and the
        // sequence could differ between compilers.
        Item it{static_cast<Kind>(rng.Next() % 6), 0, rng.Next(), {}};
        switch (it.kind) {
        case Bits:
            it.bits = static_cast<int>(rng.Next() % 32) + 1;
            // Shifting a 32-bit one by 32 is undefined, so the full width skips the mask. Narrower
            // values are cut because the read returns just the written bits and is compared with
            // it.value.
            if (it.bits < 32)
                it.value &= (1u << it.bits) - 1;
            b.WriteNumBits(static_cast<int32_t>(it.value), it.bits);
            pushBits(it.value, it.bits);
            break;
        case Byte:
            it.value &= 0xFF;
            b.WriteByte(static_cast<uint8_t>(it.value));
            pushBits(it.value, 8);
            break;
        case Long:
            b.WriteLong(static_cast<int32_t>(it.value));
            pushBits(it.value, 32);
            break;
        case Bool:
            it.value &= 1;
            b.WriteBoolean(it.value != 0);
            // A boolean takes a whole byte, so true adds a one followed by seven zeros.
            pushBits(it.value, 8);
            break;
        case Str:
            // The length is drawn once, before the characters, and lies between 0 and 5, so empty
            // strings can occur too.
            for (uint32_t n = rng.Next() % 6; n > 0; --n)
                it.text.push_back(static_cast<char>(rng.Next()));
            b.WriteString(it.text);
            pushBits(static_cast<uint32_t>(it.text.size()), 16);
            for (char ch : it.text)
                pushBits(static_cast<uint8_t>(ch), 8);
            break;
        case Raw:
            // Raw bytes carry no length in the stream. The reading loop takes the count from the
            // recorded item.
            for (uint32_t n = rng.Next() % 4; n > 0; --n)
                it.text.push_back(static_cast<char>(rng.Next()));
            b.WriteBytes(reinterpret_cast<const uint8_t*>(it.text.data()), static_cast<int>(it.text.size()));
            for (char ch : it.text)
                pushBits(static_cast<uint8_t>(ch), 8);
            break;
        }
        items.push_back(it);
    }

    // These are ASSERTs because the loop below indexes mData with p / 8 and must not start if the
    // sizes disagree.
    ASSERT_EQ(b.mDataBitSize, static_cast<int32_t>(expectedBits.size()));
    ASSERT_EQ(b.GetDataLen(), static_cast<int>((expectedBits.size() + 7) / 8));
    ASSERT_EQ(b.mData.size(), (expectedBits.size() + 7) / 8);
    for (std::size_t p = 0; p < expectedBits.size(); ++p)
        ASSERT_EQ(((b.mData[p / 8] >> (p % 8)) & 1) != 0, expectedBits[p]) << "bit " << p;
    // Bits past the data length in the last byte stay clear.
    for (std::size_t p = expectedBits.size(); p < b.mData.size() * 8; ++p)
        ASSERT_EQ((b.mData[p / 8] >> (p % 8)) & 1, 0) << "bit " << p;

    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        switch (it.kind) {
        case Bits:
            // ReadNumBits returns a signed value; the cast lets a 32-bit item with its top bit set
            // compare equal to what was written.
            ASSERT_EQ(static_cast<uint32_t>(b.ReadNumBits(it.bits, false)), it.value) << "item " << i;
            break;
        case Byte:
            ASSERT_EQ(b.ReadByte(), it.value) << "item " << i;
            break;
        case Long:
            ASSERT_EQ(static_cast<uint32_t>(b.ReadLong()), it.value) << "item " << i;
            break;
        case Bool:
            ASSERT_EQ(b.ReadBoolean(), it.value != 0) << "item " << i;
            break;
        case Str:
            ASSERT_EQ(b.ReadString(), it.text) << "item " << i;
            break;
        case Raw: {
            // The string is given its full size first, because ReadBytes fills memory the caller
            // provides.
            std::string got(it.text.size(), '\0');
            b.ReadBytes(reinterpret_cast<uint8_t*>(got.data()), static_cast<int>(got.size()));
            ASSERT_EQ(got, it.text) << "item " << i;
            break;
        }
        }
    }
    EXPECT_TRUE(b.AtEnd());
    // Seeking moves the read cursor and leaves the data in place, so the end is no longer reached.
    b.SeekFront();
    EXPECT_EQ(b.mReadBitPos, 0);
    EXPECT_FALSE(b.AtEnd());
}

TEST(BufferBits, WidthsBeyondThirtyTwoKeepTheLowBits)
{
    Buffer b;
    b.WriteNumBits(-1, 40); // bits 32..39 are written as zero
    EXPECT_EQ(b.mDataBitSize, 40);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    b.WriteNumBits(0, 0);
    // Zero and negative widths write nothing, so the size stays at 40 bits.
    b.WriteNumBits(7, -3);
    EXPECT_EQ(b.mDataBitSize, 40);
    // The result holds the low 32 of the 36 bits, all ones, hence -1. The cursor still moves by
    // the full 36.
    EXPECT_EQ(b.ReadNumBits(36, false), -1);
    EXPECT_EQ(b.mReadBitPos, 36);
    EXPECT_EQ(b.ReadNumBits(0, true), 0);
}

TEST(BufferPastEnd, ReadByteOnEmptyGivesZeroAndStaysAtEnd)
{
    Buffer b;
    EXPECT_TRUE(b.AtEnd());
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.mReadBitPos, 0);
    EXPECT_TRUE(b.AtEnd());
    EXPECT_EQ(b.ReadLong(), 0);
    EXPECT_FALSE(b.ReadBoolean());
    EXPECT_EQ(b.ReadString(), "");
    // Even with sign extension requested the result is 0, since no bit was taken that could serve
    // as the sign.
    EXPECT_EQ(b.ReadNumBits(8, true), 0);
    EXPECT_EQ(b.mReadBitPos, 0);
    EXPECT_EQ(b.GetDataPtr(), nullptr);
}

TEST(BufferPastEnd, ReadByteNeedsAWholeByteLeft)
{
    const uint8_t data[] = {0xAB, 0xCD};
    Buffer b;
    b.SetData(data, 2);
    EXPECT_EQ(b.ReadNumBits(3, false), 0xAB & 7);
    // Bits 3..15 remain, but the partly used first byte counts as used, so
    // no whole byte is left beyond it.
    EXPECT_EQ(b.ReadByte(), static_cast<uint8_t>((0xAB >> 3) | (0xCD << 5)));
    EXPECT_EQ(b.mReadBitPos, 11);
    // Five bits remain at position 11, too few for a byte, so the read gives 0 and the cursor
    // stays. AtEnd is still false, so a loop that calls ReadByte until AtEnd would not finish
    // here; BytesLeft is the count to loop on.
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.mReadBitPos, 11);
    EXPECT_FALSE(b.AtEnd());
}

// BytesLeft counts exactly the bytes ReadByte still gives, at every cursor.
TEST(BufferPastEnd, BytesLeftCountsTheBytesReadByteGives)
{
    const uint8_t data[] = {1, 2, 3};
    // The data has 24 bits, so skips of 25 and 26 ask for more than there is and check the count
    // at the end as well.
    for (int skip = 0; skip <= 26; ++skip) {
        Buffer b;
        b.SetData(data, 3);
        b.ReadNumBits(skip, false);
        // Taken before the loop, which uses up the bytes being counted.
        const int32_t left = b.BytesLeft();
        int32_t given = 0;
        // The comma runs ReadByte first and then compares the cursor; an unmoved cursor ends the
        // count. The returned value could not tell this, as 0 is also a valid byte. After 5 bits,
        // 19 remain and two bytes are given.
        for (int32_t before = b.mReadBitPos; b.ReadByte(), b.mReadBitPos != before; before = b.mReadBitPos)
            ++given;
        EXPECT_EQ(left, given) << "after " << skip << " bits";
    }
    EXPECT_EQ(Buffer().BytesLeft(), 0);
}

TEST(BufferPastEnd, ReadLongGivesTheBytesThereAreThenZero)
{
    const uint8_t data[] = {0xAB, 0xCD};
    Buffer b;
    b.SetData(data, 2);
    // 0xAB is the low byte and 0xCD the next; the two missing bytes count as zero. The cursor
    // stops at bit 16, not 32.
    EXPECT_EQ(b.ReadLong(), 0xCDAB);
    EXPECT_TRUE(b.AtEnd());
    EXPECT_EQ(b.mReadBitPos, 16);
}

TEST(BufferPastEnd, ReadNumBitsGivesTheBitsItCouldTake)
{
    const uint8_t data[] = {0xFF};
    Buffer b;
    b.SetData(data, 1);
    b.ReadNumBits(3, false);
    // Five bits are left of the eight asked for, and all are ones: 11111 is 0x1F.
    EXPECT_EQ(b.ReadNumBits(8, false), 0x1F);
    EXPECT_EQ(b.mReadBitPos, 8);

    // With sign extension only bits from the requested width up are set.
    b.SeekFront();
    b.ReadNumBits(3, false);
    // The last bit taken is a one, so bits 8 to 31 are set, while the missing bits 5 to 7 stay
    // clear.
    EXPECT_EQ(static_cast<uint32_t>(b.ReadNumBits(8, true)), 0xFFFFFF1Fu);
}

TEST(BufferPastEnd, ReadStringOfTruncatedDataPadsWithNul)
{
    const uint8_t data[] = {0x05, 0x00, 'a', 'b'};
    Buffer b;
    b.SetData(data, 4);
    EXPECT_EQ(b.ReadString(), std::string("ab\0\0\0", 5));
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferPastEnd, ReadStringRefusesLengthWithTopBitSet)
{
    // The first two bytes give the length 0x8000. After the refusal the cursor stands just behind
    // them, at 'x'.
    const uint8_t data[] = {0x00, 0x80, 'x', 'y'};
    Buffer b;
    b.SetData(data, 4);
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.ReadByte(), 'x'); // no string bytes were consumed
}

// ReadBytes gives exactly what as many ReadByte calls give, from every
// start (on a byte boundary and between two), for counts that end inside
// the data, at its end and past it, and leaves the cursor where they would.
TEST(BufferPastEnd, ReadBytesIsReadByteAfterReadByte)
{
    // The values run from 0xA0 to 0xF4 without repeating, so a byte from a wrong offset, or a zero
    // from past the end, shows up in the comparison.
    std::vector<uint8_t> data(13);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xA0 + i * 7);
    // The last starts lie up to three bits beyond the data, so the cursor is set directly instead
    // of being moved by reads.
    for (int startBits = 0; startBits <= 13 * 8 + 3; ++startBits) {
        for (int count = 0; count <= 16; ++count) {
            Buffer whole, byByte;
            whole.SetData(data.data(), int(data.size()));
            byByte.SetData(data.data(), int(data.size()));
            whole.mReadBitPos = byByte.mReadBitPos = startBits;
            // The extra element is a guard: if ReadBytes wrote one byte too many, its 0x5A would
            // change and the vectors would differ.
            std::vector<uint8_t> got(size_t(count) + 1, 0x5A), want(size_t(count) + 1, 0x5A);
            whole.ReadBytes(got.data(), count);
            for (int i = 0; i < count; ++i)
                want[size_t(i)] = byByte.ReadByte();
            EXPECT_EQ(got, want) << "from bit " << startBits << ", " << count << " bytes";
            EXPECT_EQ(whole.mReadBitPos, byByte.mReadBitPos) << "from bit " << startBits << ", " << count << " bytes";
        }
    }
}

TEST(BufferSetData, TakesTheBytesGiven)
{
    Buffer b;
    b.WriteLong(1);
    b.ReadByte();
    std::vector<uint8_t> bytes = {0x03, 0x00, 'a', 'b', 'c', 0x2A};
    // The earlier ReadByte left the read cursor at bit 8. Without this call ReadString would take
    // its length from the second byte on.
    b.Clear();
    b.SetData(std::move(bytes));
    EXPECT_EQ(b.GetDataLen(), 6);
    EXPECT_EQ(b.mDataBitSize, 48);
    EXPECT_EQ(b.ReadString(), "abc");
    EXPECT_EQ(b.ReadByte(), 0x2A);
    EXPECT_TRUE(b.AtEnd());
}

TEST(BufferSetData, CopiesAndKeepsTheCursors)
{
    uint8_t data[] = {1, 2, 3, 4};
    Buffer b;
    b.SetData(data, 4);
    // Changing the source after the load shows that the buffer holds its own copy.
    data[0] = 99;
    EXPECT_EQ(b.GetDataLen(), 4);
    EXPECT_EQ(b.mDataBitSize, 32);
    ASSERT_NE(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataPtr()[0], 1);
    for (int i = 0; i < 31; ++i) {
        EXPECT_FALSE(b.AtEnd());
        b.ReadNumBits(1, false);
    }
    EXPECT_FALSE(b.AtEnd());
    b.ReadNumBits(1, false);
    EXPECT_TRUE(b.AtEnd());

    // A second load replaces the bytes but leaves the read cursor where it was.
    const uint8_t more[] = {5, 6, 7, 8, 9, 10};
    b.SetData(more, 6);
    EXPECT_EQ(b.mReadBitPos, 32);
    EXPECT_EQ(b.mWriteBitPos, 0);
    // Bit 32 is the start of the byte at index 4 of the new data, which is 9.
    EXPECT_EQ(b.ReadByte(), 9);
    EXPECT_EQ(b.GetDataLen(), 6);
}

TEST(BufferSetData, ClearThenLoadReadsFromTheStart)
{
    Buffer w;
    w.WriteLong(-2);
    w.WriteString("profile");
    w.WriteBoolean(true);

    Buffer r;
    // Moves both cursors away from zero, so the checks after Clear mean something.
    r.WriteLong(77);
    r.ReadByte();
    r.Clear();
    EXPECT_EQ(r.GetDataLen(), 0);
    EXPECT_EQ(r.mReadBitPos, 0);
    EXPECT_EQ(r.mWriteBitPos, 0);
    EXPECT_EQ(r.GetDataPtr(), nullptr);
    r.SetData(w.GetDataPtr(), w.GetDataLen());
    EXPECT_EQ(r.ReadLong(), -2);
    EXPECT_EQ(r.ReadString(), "profile");
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.AtEnd());
}

TEST(BufferSetData, NullOrNegativeCountLoadsNothing)
{
    Buffer b;
    // A null pointer loads nothing whatever the count, and a negative count loads nothing even
    // from valid data.
    b.SetData(nullptr, 10);
    EXPECT_EQ(b.GetDataLen(), 0);
    const uint8_t data[] = {1};
    b.SetData(data, -1);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_EQ(b.GetDataPtr(), nullptr);
}

// Writing after a load that left the write cursor beyond the new bytes must
// stay inside the array (the cursor is not moved by SetData).
TEST(BufferSetData, WriteWithCursorBeyondLoadedBytesStaysInBounds)
{
    Buffer b;
    // Leaves the write cursor at bit 19, where it stays after the empty load. The byte then covers
    // bits 19 to 26: the top five bits of byte 2 (0xF8) and the low three of byte 3 (0x07).
    b.WriteNumBits(0, 19);
    b.SetData(nullptr, 0);
    b.WriteByte(0xFF);
    EXPECT_EQ(b.mWriteBitPos, 27);
    EXPECT_EQ(b.mDataBitSize, 27);
    ASSERT_EQ(b.mData.size(), 4u);
    EXPECT_EQ(b.mData[2], 0xF8);
    EXPECT_EQ(b.mData[3], 0x07);

    Buffer c;
    c.WriteNumBits(0, 21);
    c.SetData(nullptr, 0);
    // Bits 21 to 23 end exactly on a byte boundary, so three bytes must be enough and no fourth
    // may be added.
    c.WriteNumBits(0b111, 3);
    EXPECT_EQ(c.mWriteBitPos, 24);
    ASSERT_EQ(c.mData.size(), 3u);
    EXPECT_EQ(c.mData[2], 0xE0);
}
