// GIF87a and GIF89a: the first image of a file, with the transparent index of
// a graphic control extension. The file is read whole and parsed from memory;
// every read is checked against the end of the data.
#include "graphics/ImageLib.h"

#include "core/PakFile.h"
#include "graphics/ImageLibInternal.h"

#include <cstring>
#include <vector>

namespace Korvo::ImageLib {

namespace {

// Reads in 16384-byte chunks and takes a short read as the end of the file. 40000 bytes arrive as
// 16384, 16384 and 7232; a file that is an exact multiple of the chunk size takes one more read
// that yields 0.
std::vector<uint8_t> ReadWholeFile(PakFileHandle* file)
{
    std::vector<uint8_t> data;
    uint8_t chunk[16384];
    for (;;) {
        std::size_t got = PakFRead(chunk, 1, sizeof chunk, file);
        data.insert(data.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    return data;
}

// A bounds-checked cursor over the file's bytes. A read that fails moves neither the position nor
// the output, so callers only have to test the result. It keeps a reference to the vector, which
// must outlive it and stay unchanged while pointers from Bytes are in use.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& data) : mData(data) {}

    // False at the end of the data.
    bool Byte(int& out)
    {
        if (mPos >= mData.size())
            return false;
        out = mData[mPos++];
        return true;
    }
    bool Word(int& out)
    {
        if (mPos > mData.size() || mData.size() - mPos < 2)
            return false;
        // Low byte first, as GIF stores its 16-bit numbers: 0x40 0x01 gives 320.
        out = mData[mPos] | mData[mPos + 1] << 8;
        mPos += 2;
        return true;
    }
    bool Bytes(const uint8_t*& out, std::size_t n)
    {
        // Comparing n with what is left, rather than mPos + n with the size, cannot overflow. A
        // request for 0 bytes succeeds even at the end of the data, which the extension loop
        // relies on for its terminating block.
        if (mPos > mData.size() || mData.size() - mPos < n)
            return false;
        out = mData.data() + mPos;
        mPos += n;
        return true;
    }

private:
    const std::vector<uint8_t>& mData;
    std::size_t mPos = 0;
};

// A colour table of 2^((flags & 7) + 1) triples as opaque colours.
bool ReadColourTable(Reader& in, int flags, uint32_t (&table)[256], int& size)
{
    // Between 2 and 256 entries, so the table never overflows: low bits of 1 give 4 entries, read
    // from 12 bytes. Entries past n keep what the caller put there.
    int n = 1 << ((flags & 7) + 1);
    const uint8_t* rgb = nullptr;
    if (!in.Bytes(rgb, static_cast<std::size_t>(n) * 3))
        return false;
    for (int i = 0; i < n; ++i)
        table[i] = 0xFF000000u | static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 |
                   rgb[i * 3 + 2];
    size = n;
    return true;
}

// The code stream of the image data: codes of the current width, least
// significant bit first, taken from the data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(Reader& in) : mIn(in) {}

    // False when the data ends (a zero-length block or the end of the file).
    bool Next(int width, int& code)
    {
        // Bits left over from one code stay in mBits for the next, even across a sub-block
        // boundary. With width 3, the byte 0x8C (10001100) gives 4, then 1, and leaves two bits
        // waiting. At most 11 bits are held when a byte is added, so 32 bits are ample.
        while (mBitCount < width) {
            if (mBlockLeft == 0) {
                // The length byte is read straight into mBlockLeft. Once the end is seen mEnded
                // stays set, so a later call cannot take bytes after the terminator for another
                // block.
                if (mEnded || !mIn.Byte(mBlockLeft) || mBlockLeft == 0) {
                    mEnded = true;
                    return false;
                }
            }
            int byte = 0;
            if (!mIn.Byte(byte)) {
                mEnded = true;
                return false;
            }
            --mBlockLeft;
            mBits |= static_cast<uint32_t>(byte) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    Reader& mIn;
    int mBlockLeft = 0;
    uint32_t mBits = 0;
    int mBitCount = 0;
    bool mEnded = false;
};

// Writes decoded indices in row order or in the four interlaced passes.
class PixelSink {
public:
    PixelSink(Image& image, const uint32_t (&table)[256], int tableSize, int transparent, bool interlaced)
        : mImage(image), mTable(table), mTableSize(tableSize), mTransparent(transparent), mInterlaced(interlaced)
    {
    }

    bool Full() const { return mY >= mImage.mHeight; }

    void Put(int index)
    {
        if (Full())
            return;
        uint32_t colour = 0;
        // The transparent index and indices beyond the colour table both give 0, a fully
        // transparent pixel.
        if (index != mTransparent && index < mTableSize)
            colour = mTable[index];
        mImage.mBits[static_cast<std::size_t>(mY) * mImage.mWidth + mX] = colour;
        if (++mX < mImage.mWidth)
            return;
        mX = 0;
        if (!mInterlaced) {
            ++mY;
            return;
        }
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        mY += kStep[mPass];
        // Moves on to the next pass that has a row inside the picture; short pictures skip passes.
        // A height of 5 is filled in the order 0, 4, 2, 1, 3. After the last pass mY stays past
        // the bottom, which is what Full tests.
        while (mY >= mImage.mHeight && mPass < 3) {
            ++mPass;
            mY = kStart[mPass];
        }
    }

private:
    Image& mImage;
    const uint32_t (&mTable)[256];
    int mTableSize;
    int mTransparent;
    bool mInterlaced;
    int mX = 0;
    int mY = 0;
    int mPass = 0;
};

// Rebuilds the index strings from the codes. Each table entry is a shorter string (prefix) plus
// one last index (suffix), so walking the prefixes yields a string backwards and the stack turns
// it round. Bad codes or data that runs out just end the decoding, and the pixels already written
// are kept.
void DecodeLZW(Reader& in, int minCodeSize, PixelSink& sink)
{
    constexpr int kMaxCodes = 4096;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<uint16_t> prefix(kMaxCodes, 0);
    std::vector<uint8_t> suffix(kMaxCodes, 0);
    std::vector<uint8_t> stack(kMaxCodes + 1);
    for (int i = 0; i < clear; ++i)
        suffix[i] = static_cast<uint8_t>(i);

    CodeReader codes(in);
    int width = minCodeSize + 1;
    // Codes below clear are the single indices, and clear and end take the next two, so new
    // strings start at clear + 2. With a minCodeSize of 2 these are 4 and 5, and the first new
    // string is 6.
    int avail = clear + 2;
    int old = -1;
    int first = 0;
    int code = 0;
    while (!sink.Full() && codes.Next(width, code)) {
        if (code == clear) {
            width = minCodeSize + 1;
            avail = clear + 2;
            old = -1;
            continue;
        }
        if (code == end)
            return;
        if (old < 0) {
            // The first code after a clear stands for itself; anything but a
            // root has no string yet.
            if (code > clear)
                return;
            sink.Put(code);
            old = first = code;
            continue;
        }
        // A code may name at most the entry about to be added; anything higher has no string.
        if (code > avail)
            return;
        int in_code = code;
        int top = 0;
        // The code names the entry this very step will add: the previous string followed by its
        // own first index. That index is output last, so it is pushed first. With a minCodeSize of
        // 2, the codes 1, 6 after a clear give the indices 1, then 1 1.
        if (code == avail) {
            stack[top++] = static_cast<uint8_t>(first);
            code = old;
        }
        // Each entry's prefix is a smaller code, so the walk ends at a root
        // within the table's 4096 entries.
        while (code >= clear) {
            stack[top++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[top++] = static_cast<uint8_t>(first);
        if (avail >= kMaxCodes)
            return;
        prefix[avail] = static_cast<uint16_t>(old);
        suffix[avail] = static_cast<uint8_t>(first);
        ++avail;
        // Codes grow by one bit as soon as the next free entry no longer fits, up to 12 bits. From
        // a width of 3, adding entry 7 makes avail 8 and the width 4.
        if (avail == (1 << width) && width < 12)
            ++width;
        // The code as it was read, since code itself has been walked down to a root.
        old = in_code;
        while (top > 0)
            sink.Put(stack[--top]);
    }
}

} // namespace

std::unique_ptr<Image> GetGIFImage(const std::string& fileName)
{
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> data = ReadWholeFile(file);
    PakFClose(file);

    Reader in(data);
    const uint8_t* signature = nullptr;
    // Six bytes are consumed but five compared, so the final version letter may be anything.
    if (!in.Bytes(signature, 6) ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;

    // The screen fields are read mainly to step over them; only the flags are used, for the global
    // colour table. The picture takes its size from the image descriptor instead.
    int screenWidth = 0, screenHeight = 0, screenFlags = 0, background = 0, aspect = 0;
    if (!in.Word(screenWidth) || !in.Word(screenHeight) || !in.Byte(screenFlags) || !in.Byte(background) ||
        !in.Byte(aspect))
        return nullptr;
    uint32_t globalTable[256] = {};
    int globalSize = 0;
    if ((screenFlags & 0x80) && !ReadColourTable(in, screenFlags, globalTable, globalSize))
        return nullptr;

    // -1 matches no index, so without a graphic control extension no index is treated as
    // transparent.
    int transparent = -1;
    int introducer = 0;
    // Extensions are walked block by block until the first image descriptor, whose picture is
    // returned at once. Any other byte is skipped.
    while (in.Byte(introducer) && introducer != ';') {
        if (introducer == '!') {
            int label = 0;
            if (!in.Byte(label))
                return nullptr;
            bool firstBlock = true;
            for (;;) {
                int length = 0;
                const uint8_t* block = nullptr;
                if (!in.Byte(length) || !in.Bytes(block, static_cast<std::size_t>(length)))
                    return nullptr;
                if (length == 0)
                    break;
                // Comments and the application block's loop setting are not used.
                if (label == 0xF9 && firstBlock && length >= 4 && (block[0] & 1))
                    transparent = block[3];
                firstBlock = false;
            }
            continue;
        }
        if (introducer != ',')
            continue;

        // left and top are read but not applied: the picture holds just the image's own rectangle.
        int left = 0, top = 0, width = 0, height = 0, flags = 0;
        if (!in.Word(left) || !in.Word(top) || !in.Word(width) || !in.Word(height) || !in.Byte(flags))
            return nullptr;
        if (width == 0 || height == 0)
            return nullptr;
        uint32_t localTable[256] = {};
        int localSize = 0;
        if ((flags & 0x80) && !ReadColourTable(in, flags, localTable, localSize))
            return nullptr;
        int minCodeSize = 0;
        if (!in.Byte(minCodeSize) || minCodeSize < 1 || minCodeSize > 11)
            return nullptr;
        // Each side can be up to 65535, so NewImage may still refuse the size as too many pixels.
        std::unique_ptr<Image> image(detail::NewImage(width, height));
        if (!image)
            return nullptr;
        bool local = (flags & 0x80) != 0;
        PixelSink sink(*image, local ? localTable : globalTable, local ? localSize : globalSize, transparent,
                       (flags & 0x40) != 0);
        // Data that ends before the picture is full leaves the rest at 0.
        DecodeLZW(in, minCodeSize, sink);
        return image;
    }
    // The trailer or the end of the data came before any image.
    return nullptr;
}

} // namespace Korvo::ImageLib
