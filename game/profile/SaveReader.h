// Reading the player's files without trusting them. The files use the Buffer
// encoding, where every read past the end gives zeros: a file cut short
// still reads, with zero or empty fields for what is missing. What this adds
// is the bound on every count: a list may not claim more elements than the
// bytes left can hold. A count beyond that, or a read past the end, marks
// the data damaged; after a count that cannot be right nothing that follows
// can be found, so the reader jumps to the end and the rest reads as zeros,
// as in a file cut short there.
#pragma once

#include "core/Buffer.h"

#include <cstdint>
#include <string>

class SaveReader {
public:
    explicit SaveReader(Korvo::Buffer& buffer) : mBuffer(buffer) {}

    int32_t Long();
    uint8_t Byte();
    // Any byte but 0 is true.
    bool Boolean();
    // The Buffer encoding's string: a 16-bit length, then the bytes. A
    // length with its top bit set is never written (a string that long is
    // not saved at all): it is damage, and nothing after it can be found.
    std::string String();
    // A player's name: a string that ends at its first NUL. The name is cut
    // there once, here, so the name the game uses, the file it is found by
    // and the name written back are one and the same; a cut name marks the
    // data damaged.
    std::string Name();
    // How many names were cut at a NUL so far.
    int CutNames() const { return mCutNames; }
    void Bytes(uint8_t* out, int count);
    // A list's count of elements of at least elementBytes bytes each. A
    // count of 0 or below means no element; one beyond the bytes left
    // marks the data damaged and gives 0.
    int Count(int elementBytes);

    // Nothing more can be trusted: the data is damaged and the rest reads
    // as zeros.
    void GiveUp();
    // A part was refused but the reading can go on past it.
    void MarkDamaged() { mDamaged = true; }
    bool Damaged() const { return mDamaged; }
    // The data ended or was given up before the reading did: what follows
    // the fault is lost, not only a part that could be skipped.
    bool CutShort() const { return mCutShort; }
    Korvo::Buffer& Buffer() { return mBuffer; }

private:
    // Marks the data damaged when fewer than count bytes are left.
    void Need(int count);

    Korvo::Buffer& mBuffer;
    bool mDamaged = false;
    bool mCutShort = false;
    int mCutNames = 0;
};
