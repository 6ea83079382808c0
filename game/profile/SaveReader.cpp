/*
 * Reads values from a Buffer and notes in flags whether the data held up. Fixed-size reads note a
 * shortage and go on, while an impossible length or count ends the reading of real data. The flags
 * are never cleared here, so a caller can read a whole record and ask once afterwards.
 */
#include "game/profile/SaveReader.h"

void SaveReader::Need(int count)
{
    if (mBuffer.BytesLeft() < count)
        mDamaged = mCutShort = true;
}

int32_t SaveReader::Long()
{
    Need(4);
    return mBuffer.ReadLong();
}

uint8_t SaveReader::Byte()
{
    Need(1);
    return mBuffer.ReadByte();
}

bool SaveReader::Boolean() { return Byte() != 0; }

std::string SaveReader::String()
{
    Need(2);
    const int low = mBuffer.ReadByte();
    const int high = mBuffer.ReadByte();
    if (high & 0x80) {
        GiveUp();
        return std::string();
    }
    // Low byte first: 0x2C then 0x01 gives 44 + 256 = 300.
    const int length = low | (high << 8);
    if (length > mBuffer.BytesLeft()) {
        GiveUp();
        return std::string();
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    mBuffer.ReadBytes(reinterpret_cast<uint8_t*>(text.data()), length);
    return text;
}

std::string SaveReader::Name()
{
    std::string name = String();
    const std::size_t nul = name.find('\0');
    if (nul != std::string::npos) {
        name.resize(nul);
        ++mCutNames;
        MarkDamaged();
    }
    return name;
}

void SaveReader::Bytes(uint8_t* out, int count)
{
    Need(count);
    mBuffer.ReadBytes(out, count);
}

int SaveReader::Count(int elementBytes)
{
    const int32_t count = Long();
    if (count <= 0)
        return 0;
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing.
    if (count > mBuffer.BytesLeft() / elementBytes) {
        GiveUp();
        return 0;
    }
    return count;
}

void SaveReader::GiveUp()
{
    mDamaged = mCutShort = true;
    mBuffer.mReadBitPos = mBuffer.mDataBitSize;
}
