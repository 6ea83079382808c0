// The built-in JPEG-2000 kit "j2k-codec.dll" through its entry points, as
// its callers reach it: by name from the module table.
#include "platform/codecs/J2KCodec.h"
#include "platform/system/Modules.h"
#include "tests/support/J2KFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The entry points as typed pointers, filled by SetUp from the names the module exports, so the
// tests link to none of them directly.
struct Kit {
    platform::J2KGetVersionFn getVersion;
    platform::J2KOpenCustomFn openCustom;
    platform::J2KOpenFileFn openFile;
    platform::J2KCloseFn close;
    platform::J2KGetInfoFn getInfo;
    platform::J2KGetResolutionDimensionsFn getResolutionDimensions;
    platform::J2KDecodeFn decode;
    platform::J2KGetLastErrorFn getLastError;
    platform::J2KGetErrorStrFn getErrorStr;
};

// A stream over bytes in memory, counting the close calls.
struct Stream {
    std::vector<uint8_t> bytes;
    std::size_t pos = 0;
    int closes = 0;
    // Makes Seek fail on otherwise good bytes, to test that error alone.
    bool failSeek = false;
};

// Returns 0 on success and -1 on failure. An offset equal to the size is allowed and means the
// end; pos therefore never passes the end, which Read relies on.
int Seek(long offset, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (s->failSeek || offset < 0 || static_cast<std::size_t>(offset) > s->bytes.size())
        return -1;
    s->pos = static_cast<std::size_t>(offset);
    return 0;
}

// Returns the number of bytes copied, which is less than asked near the end and 0 at the end.
int Read(void* dest, int size, void* user)
{
    auto* s = static_cast<Stream*>(user);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), s->bytes.size() - s->pos);
    std::memcpy(dest, s->bytes.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// Frees nothing, since the test owns the Stream; it only counts, so a missing or doubled close
// shows up.
void Close(void* user)
{
    ++static_cast<Stream*>(user)->closes;
}

const platform::J2KStreamCallbacks kCallbacks{Seek, Read, Close};

// Gives the same pixels on every run, with unsigned arithmetic that wraps by definition. The shift
// mixes high bits into the low ones, which repeat quickly in a generator of this kind. The top
// byte is filled too, so a lost alpha channel is noticed.
std::vector<uint32_t> Pattern(int w, int h)
{
    std::vector<uint32_t> px(static_cast<std::size_t>(w) * h);
    uint32_t s = 17;
    for (uint32_t& p : px) {
        s = s * 1103515245u + 12345u;
        p = s ^ (s >> 11);
    }
    return px;
}

class J2KCodec : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp keeps the test body from running without a module. The casts must match
        // the real signatures, as the lookup by name carries no type.
        mModule = platform::LoadModule("j2k-codec.dll");
        ASSERT_NE(mModule, nullptr);
        auto get = [&](const char* name) { return platform::GetModuleProc(mModule, name); };
        mKit.getVersion = reinterpret_cast<platform::J2KGetVersionFn>(get("J2K_getVersion"));
        mKit.openCustom = reinterpret_cast<platform::J2KOpenCustomFn>(get("J2K_OpenCustom"));
        mKit.openFile = reinterpret_cast<platform::J2KOpenFileFn>(get("J2K_OpenFile"));
        mKit.close = reinterpret_cast<platform::J2KCloseFn>(get("J2K_Close"));
        mKit.getInfo = reinterpret_cast<platform::J2KGetInfoFn>(get("J2K_GetInfo"));
        mKit.getResolutionDimensions =
            reinterpret_cast<platform::J2KGetResolutionDimensionsFn>(get("J2K_GetResolutionDimensions"));
        mKit.decode = reinterpret_cast<platform::J2KDecodeFn>(get("J2K_Decode"));
        mKit.getLastError = reinterpret_cast<platform::J2KGetLastErrorFn>(get("J2K_getLastError"));
        mKit.getErrorStr = reinterpret_cast<platform::J2KGetErrorStrFn>(get("J2K_getErrorStr"));
    }
    void TearDown() override { platform::FreeModule(mModule); }

    platform::Module* mModule = nullptr;
    Kit mKit{};
};

} // namespace

TEST_F(J2KCodec, VersionIsRecentEnough)
{
    EXPECT_GE(mKit.getVersion(), 0x120000);
}

TEST_F(J2KCodec, DecodesThroughTheCallersStream)
{
    // Width and height differ, so swapping them anywhere would fail the size checks.
    const int w = 11, h = 6;
    std::vector<uint32_t> px = Pattern(w, h);
    for (bool jp2 : {false, true}) {
        for (int components : {1, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << "jp2 " << jp2 << " components " << components);
            Stream stream;
            stream.bytes = platform::EncodeJPEG2000(px.data(), w, h, components, jp2);
            ASSERT_FALSE(stream.bytes.empty());
            stream.pos = 5; // the kit seeks to the start itself
            void* handle = mKit.openCustom(&stream, &kCallbacks);
            ASSERT_NE(handle, nullptr);
            int iw = 0, ih = 0, ic = 0;
            EXPECT_EQ(mKit.getInfo(handle, &iw, &ih, &ic), 0);
            EXPECT_EQ(iw, w);
            EXPECT_EQ(ih, h);
            EXPECT_EQ(ic, components);
            // Level 0 is the full size, so the numbers must equal those from getInfo.
            EXPECT_EQ(mKit.getResolutionDimensions(handle, 0, &iw, &ih), 0);
            EXPECT_EQ(iw, w);
            EXPECT_EQ(ih, h);

            // Rows land `pitch` bytes apart; the gap is left alone.
            const int pitchWords = w + 2;
            // Each row takes 13 words, or 52 bytes, of which 11 words are pixels. The fill value
            // marks whatever decode did not write.
            std::vector<uint32_t> out(static_cast<std::size_t>(pitchWords) * h, 0xDEADBEEF);
            // The size and the pitch are both in bytes: 13 * 6 * 4 = 312 and 52.
            ASSERT_EQ(mKit.decode(handle, out.data(), static_cast<int>(out.size() * 4), "bpp=4,rl=0", pitchWords * 4),
                      0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint32_t p = px[static_cast<std::size_t>(y) * w + x];
                    // For a source pixel 0x12345678, one component spreads the low byte to
                    // 0xFF787878, three give 0xFF345678 with opaque alpha, and four return the
                    // pixel unchanged. The comparison is exact, so the encoding has to be
                    // lossless.
                    uint32_t expected = components == 1 ? 0xFF000000 | (p & 0xFF) * 0x010101u
                                        : components == 3 ? 0xFF000000 | (p & 0xFFFFFF)
                                                          : p;
                    ASSERT_EQ(out[static_cast<std::size_t>(y) * pitchWords + x], expected) << x << "," << y;
                }
                EXPECT_EQ(out[static_cast<std::size_t>(y) * pitchWords + w], 0xDEADBEEFu);
            }
            // Decoding must leave the caller's stream open; only closing the handle closes it, and
            // just once.
            EXPECT_EQ(stream.closes, 0);
            mKit.close(handle);
            EXPECT_EQ(stream.closes, 1);
        }
    }
}

TEST_F(J2KCodec, OpensFilesOnDisk)
{
    testsupport::TempDir dir;
    std::vector<uint32_t> px = Pattern(4, 3);
    std::vector<uint8_t> bytes = platform::EncodeJPEG2000(px.data(), 4, 3, 3, true);
    testsupport::WriteFile(dir / "Pic.JP2", bytes);
    // The name differs from the file in case and uses a backslash, so openFile has to resolve it
    // to Pic.JP2 rather than open it as written.
    void* handle = mKit.openFile((dir.Path() + "\\pic.jp2").c_str());
    ASSERT_NE(handle, nullptr);
    std::vector<uint32_t> out(12);
    // 4 x 3 pixels of 4 bytes make 48 bytes, with 16 to a row. Index 5 is the second pixel of the
    // second row, so a wrong pitch would show.
    EXPECT_EQ(mKit.decode(handle, out.data(), 48, "bpp=4,rl=0", 16), 0);
    EXPECT_EQ(out[5], px[5] | 0xFF000000);
    mKit.close(handle);
    EXPECT_EQ(mKit.openFile((dir / "missing.jp2").c_str()), nullptr);
    EXPECT_NE(mKit.getLastError(), 0);
}

TEST_F(J2KCodec, FailuresReportAnErrorAndItsText)
{
    Stream junk;
    // Bytes that form no JPEG-2000 header, so opening fails on the content while the stream itself
    // works.
    junk.bytes.assign(100, 0x42);
    EXPECT_EQ(mKit.openCustom(&junk, &kCallbacks), nullptr);
    EXPECT_NE(mKit.getLastError(), 0);
    EXPECT_STRNE(mKit.getErrorStr(mKit.getLastError()), "");

    Stream unseekable;
    // The data is valid, which leaves the failing seek as the only reason for the null handle. The
    // pixels from Pattern live until the end of this statement, long enough for the encoder.
    unseekable.bytes = platform::EncodeJPEG2000(Pattern(2, 2).data(), 2, 2, 3, false);
    unseekable.failSeek = true;
    EXPECT_EQ(mKit.openCustom(&unseekable, &kCallbacks), nullptr);
    EXPECT_EQ(mKit.openCustom(&junk, nullptr), nullptr);

    Stream good;
    good.bytes = platform::EncodeJPEG2000(Pattern(4, 4).data(), 4, 4, 3, false);
    void* handle = mKit.openCustom(&good, &kCallbacks);
    ASSERT_NE(handle, nullptr);
    std::vector<uint32_t> out(16);
    int w = 0, h = 0;
    // A 4 x 4 image needs 64 bytes with a pitch of 16. Each row breaks one thing: the bytes per
    // pixel, the resolution level, a buffer one byte short, and a pitch of 12 that cannot hold a
    // row.
    struct Case {
        const char* options;
        int size;
        int pitch;
    } failing[] = {{"bpp=3,rl=0", 64, 16}, {"bpp=4,rl=1", 64, 16}, {"bpp=4,rl=0", 63, 16}, {"bpp=4,rl=0", 64, 12}};
    for (const Case& c : failing) {
        SCOPED_TRACE(c.options);
        EXPECT_NE(mKit.decode(handle, out.data(), c.size, c.options, c.pitch), 0);
        EXPECT_NE(mKit.getLastError(), 0);
    }
    // Level 1 is refused here as it is in the decode options.
    EXPECT_NE(mKit.getResolutionDimensions(handle, 1, &w, &h), 0);
    EXPECT_NE(mKit.decode(handle, nullptr, 64, "bpp=4,rl=0", 16), 0);
    // The handle still decodes after those failures.
    EXPECT_EQ(mKit.decode(handle, out.data(), 64, "bpp=4,rl=0", 16), 0);
    // A successful decode resets the error left by the failed calls.
    EXPECT_EQ(mKit.getLastError(), 0);
    mKit.close(handle);

    // Codes outside the known range must also give a string, so callers can print the result
    // without a null check.
    for (int code = -1; code < 20; ++code)
        EXPECT_NE(mKit.getErrorStr(code), nullptr);
}

// A stream whose main header declares too many pixels, tiles or components
// is refused as it is opened, before OpenJPEG sets up its tiles; streams at
// the limits open.
TEST_F(J2KCodec, HeadersDeclaringTooMuchAreRefusedAtOnce)
{
    using testsupport::J2KHeaderSpec;
    // The spec lists width, height, tile width, tile height and components. Tiles are counted
    // rounding up: 327691 / 11 gives 29791, and its 1638455 pixels are far below the accepted 8192
    // * 4096 = 33554432, so the tile count alone rules it out. Likewise 4100 / 4 is 1025 and 4096
    // / 4 is 1024.
    struct Case {
        const char* what;
        J2KHeaderSpec spec;
        bool accepted;
    } cases[] = {
        {"327691 x 5 pixels in 29791 tiles", {327691, 5, 11, 5, 3}, false},
        {"one pixel over the limit", {8193, 4096, 8193, 4096, 1}, false},
        {"1025 tiles", {4100, 4, 4, 4, 3}, false},
        {"five components", {8, 8, 8, 8, 5}, false},
        {"1024 tiles", {4096, 4, 4, 4, 3}, true},
        {"the most pixels", {8192, 4096, 8192, 4096, 1}, true},
        {"one small tile", {6, 5, 8, 8, 3}, true},
    };
    for (const Case& c : cases) {
        // The limits must hold for the bare code stream and for the same stream wrapped in a JP2
        // file.
        for (bool jp2 : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (jp2 ? " in JP2" : ""));
            std::string bytes = jp2 ? testsupport::J2KInJP2(c.spec) : testsupport::J2KCodeStream(c.spec);
            Stream stream;
            stream.bytes.assign(bytes.begin(), bytes.end());
            void* handle = mKit.openCustom(&stream, &kCallbacks);
            if (!c.accepted) {
                EXPECT_EQ(handle, nullptr);
                EXPECT_STREQ(mKit.getErrorStr(mKit.getLastError()), "Image too large");
                // EXPECT does not stop the test, so a handle that was wrongly given out is still
                // closed before the next case.
                if (handle)
                    mKit.close(handle);
                continue;
            }
            ASSERT_NE(handle, nullptr);
            int w = 0, h = 0, components = 0;
            EXPECT_EQ(mKit.getInfo(handle, &w, &h, &components), 0);
            EXPECT_EQ(w, static_cast<int>(c.spec.width));
            EXPECT_EQ(h, static_cast<int>(c.spec.height));
            EXPECT_EQ(components, c.spec.components);
            // Only the 6 x 5 case is small enough to decode. The largest would need a buffer of
            // 128 MiB. The product is taken in 64 bits so that it cannot overflow int.
            if (int64_t(w) * h <= 64) {
                // The empty tile decodes to mid-grey.
                std::vector<uint32_t> out(static_cast<std::size_t>(w) * h);
                ASSERT_EQ(mKit.decode(handle, out.data(), w * h * 4, "bpp=4,rl=0", w * 4), 0);
                EXPECT_EQ(out, std::vector<uint32_t>(out.size(), 0xFF808080));
            }
            mKit.close(handle);
        }
    }
}

TEST(J2KEncoder, RefusesWhatItCannotEncode)
{
    std::vector<uint32_t> px(4);
    // An empty vector is how the encoder reports failure. The calls differ from a valid one in a
    // single argument: two components, a width of zero, and no pixels.
    EXPECT_TRUE(platform::EncodeJPEG2000(px.data(), 2, 2, 2, false).empty());
    EXPECT_TRUE(platform::EncodeJPEG2000(px.data(), 0, 2, 3, false).empty());
    EXPECT_TRUE(platform::EncodeJPEG2000(nullptr, 2, 2, 3, false).empty());
}
