/*
 * Finds out whether Direct3D can be used and what to warn about, leaving the answer in
 * mFailureReason and mWarning. Run drives it: DoTest identifies the adapter, consults the stored
 * outcome and creates the device, render target and textures, and only when it returns true do the
 * render tests draw with them. A false from DoTest therefore means either a failure or a stored
 * pass that makes testing needless, and mFailureReason tells the two apart. Failed DirectX calls
 * travel as TestException and are turned into a failure reason in DoTest or in the single render
 * test. The render tests depend on the objects DoTest made, and Run releases these at its end.
 */
#include "graphics/display/D3DTester.h"

#include "core/DXErrors.h"
#include "core/StringUtil.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DisplayApp.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DirectDraw.h"
#include "platform/system/Modules.h"
#include "platform/files/Registry.h"
#include "platform/host/SdlHost.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Korvo {

using namespace platform;

namespace {

// Stored with each outcome and compared on reading, so raising it makes every older stored outcome
// count as missing and the tests run again.
constexpr uint32_t kVersion = 2;

bool IsFailure(int32_t result)
{
    return result < 0;
}

// Squared distance between two colours over red, green and blue; the alpha byte is ignored. The
// render tests accept up to 768, which is 3 * 16 * 16: all three channels may be off by 16, or a
// single one by 27 (729) but not by 28 (784).
int Distance2(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) {
        const int x = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// Called for each texture format of the device; the codes are gathered as bits in the int behind
// context, which DoTest then tests with masks.
bool CollectFormatCode(const DDPixelFormat& format, void* context)
{
    *static_cast<int*>(context) |= GetTextureFormatCode(format);
    return true;
}

// Reads "vhw.dat" or "vhwb.dat" line by line (lines of at most 3999
// characters; a longer one is read as several); true when a trimmed,
// non-empty line occurs in the description ignoring case. *opened tells
// whether the file was there.
bool ListMatches(const std::string& path, const std::string& description, bool* opened)
{
    FILE* file = std::fopen(path.c_str(), "r");
    *opened = file != nullptr;
    if (!file)
        return false;
    // One byte goes to the terminating zero that fgets adds, hence 3999 characters at most.
    char line[4000];
    bool match = false;
    while (!match && std::fgets(line, sizeof(line), file)) {
        const std::string entry = Trim(line);
        if (!entry.empty() && StrFindNoCase(description.c_str(), entry.c_str()) >= 0)
            match = true;
    }
    std::fclose(file);
    return match;
}

// Shifts a masked channel so that the mask's top bit lands on bit `top`.
uint32_t Channel(uint32_t pixel, uint32_t mask, int top)
{
    // Without this the search below would find no set bit and run past bit 0.
    if (mask == 0)
        return 0;
    int high = 31;
    while (!(mask & (1u << high)))
        --high;
    const uint32_t v = pixel & mask;
    // For a 16-bit red mask of 0xF800 and top 23, high is 15 and the shift is 8, so full red
    // 0xF800 becomes 0xF80000. Narrow channels are not stretched to 0xFF: full red reads as 0xF8,
    // an error of 7 that the colour tolerance absorbs.
    const int shift = top - high;
    const uint32_t moved = shift >= 0 ? v << shift : v >> -shift;
    // Keeps the eight bits ending at top, so a channel wider than eight bits cannot spill into its
    // neighbour. It needs top to be at least 7.
    return moved & (0xFFu << (top - 7));
}

} // namespace

// Leaves a zeroed image of the given size, or an empty one of size 0 x 0 when either side is not
// positive.
void D3DTestImage::Create(int width, int height)
{
    mBits.clear();
    mWidth = mHeight = 0;
    if (width > 0 && height > 0) {
        mBits.assign(size_t(width) * size_t(height), 0);
        mWidth = width;
        mHeight = height;
    }
}

D3DTester::D3DTester(DisplayApp* app) : mApp(app) {}

D3DTester::~D3DTester()
{
    ReleaseObjects();
}

// Only negative results throw; zero and positive success codes pass. The text built here ends up
// as mFailureReason and so in the settings store, with callName telling which step failed.
void D3DTester::ThrowDXError(int32_t result, const char* callName)
{
    if (!IsFailure(result))
        return;
    std::string text = "DXError - ";
    text += callName;
    text += ": ";
    text += DXErrorToString(result);
    throw TestException(text);
}

// Drops all that DoTest acquired, with the objects made from the device and the DirectDraw object
// going before it. Each pointer is cleared, so calling this again, as Run and then the destructor
// do, has no effect.
void D3DTester::ReleaseObjects()
{
    // The parameter is a reference to the pointer, so the member itself is cleared and not a copy.
    auto release = [](auto*& object) {
        if (object)
            object->Release();
        object = nullptr;
    };
    release(mTexture1);
    release(mTexture2);
    release(mDevice);
    release(mRenderTarget);
    release(mD3D);
    release(mDD7);
    if (mRegKey)
        CloseRegistryKey(mRegKey);
    mRegKey = nullptr;
}

void D3DTester::Run(DDWindow window, DirectDraw* dd)
{
    // Set again by DoTest once it has looked for a stored outcome and found none it can use.
    mNeedWrite = false;
    if (DoTest(window, dd)) {
        RunRenderTests();
    } else if (mUseRegistry && !mNeedWrite) {
        // Reached with a stored pass, or with a failure that came before the stored outcome was
        // looked at, such as too little video memory. The query passes no buffer, as only the
        // presence of the value matters; either way the present outcome is then written.
        uint32_t length = 0;
        mNoStoredResult = !mRegKey || !QueryRegistryValue(mRegKey, "FailureReason", nullptr, nullptr, &length);
        mNeedWrite = true;
    }
    if (mNeedWrite)
        WriteResults();
    ReleaseObjects();
}

// Returns true only when the render tests should follow. False with an empty mFailureReason is a
// stored pass; otherwise the reason is set. Objects made before a failure stay until
// ReleaseObjects.
bool D3DTester::DoTest(DDWindow window, DirectDraw* dd)
{
    ReleaseObjects();
    mDriverYear = 0;
    if (mUseRegistry && mApp) {
        const std::string key = RemoveTrailingSlash(mApp->GetRegistryKey());
        if (!key.empty()) {
            std::string path = "SOFTWARE\\";
            path += key;
            path += "\\Test3D";
            mRegKey = CreateRegistryKey(path);
        }
    }
    try {
        if (dd) {
            // ReleaseObjects gives back one reference, so the caller's object needs one of its own
            // here.
            dd->AddRef();
            mDD7 = dd;
        } else {
            using CreateFunc = int32_t (*)(DirectDraw**);
            ModuleProc proc = mApp && mApp->mDDrawModule ? GetModuleProc(mApp->mDDrawModule, "DirectDrawCreateEx")
                                                          : nullptr;
            if (!proc) {
                mFailureReason = "No DirectDrawCreateEx";
                return false;
            }
            ThrowDXError(reinterpret_cast<CreateFunc>(proc)(&mDD7), "DirectDrawCreateEx");
        }

        // The adapter's identity: the 3D-8 query is absent here, so the
        // display object's identifier is it.
        DDDeviceIdentifier id;
        ThrowDXError(mDD7->GetDeviceIdentifier(&id, 0), "GetDeviceIdentifier");
        mDisplayGUID = id.deviceGuid;
        mDriverName = id.driver;
        mDescription = id.description;

        // Kept in a local because ReadCachedResults may overwrite mWarning with the stored text.
        std::string warning;
        uint32_t total = 0, free = 0;
        const int32_t memory = mDD7->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free);
        if (IsFailure(memory)) {
            // An unknown amount of memory is only a warning; the limits below are then not
            // applied.
            warning = StrFormat("GetAvailableVidMem failed: %s", DXErrorToString(memory).c_str());
        } else {
            // The desktop's own share is added to the reported total. At 1024 x 768 with 32 bits
            // it is 3145728 bytes, 3 MB: a card reporting 4 MB counts as 7, which passes the
            // default minimum of 6 but is under the recommended 14 and gets the warning. The
            // 64-bit sums keep large totals from wrapping.
            const uint64_t screen = uint64_t(mScreenBits / 8) * uint64_t(mScreenHeight) * uint64_t(mScreenWidth);
            const int64_t megabytes = int64_t((uint64_t(total) + screen) >> 20);
            if (megabytes < mMinVidMemory) {
                mFailureReason = "Not enough video memory.";
                return false;
            }
            if (megabytes < mRecVidMemory)
                warning = "Low video memory.";
        }

        if (mUseRegistry) {
            // True means a stored pass, whose warning is now in mWarning. A stored failure gives
            // false, so such an adapter is tested afresh at each run.
            if (ReadCachedResults())
                return false;
            // From here on each outcome, a failure further down included, is stored by Run.
            mNeedWrite = true;
        }
        // ReadCachedResults may have loaded the text of an earlier failure, which must not pass
        // for the result of this run.
        mFailureReason.clear();
        mWarning = warning;

        std::string driverFile = mDriverName;
        if (driverFile.find('/') == std::string::npos && driverFile.find('\\') == std::string::npos) {
            // The system folder of the stand-in: the SDL library's.
            std::string folder = SdlLibraryPath();
            const size_t cut = folder.find_last_of('/');
            // The cut keeps the trailing slash, so the bare file name can be appended directly;
            // without a slash the folder is empty and the name is used as it stands.
            folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
            driverFile = folder + driverFile;
        }
        // A date of 0 leaves mDriverYear at 0, which counts as too old in CheckCardLists. That
        // check uses the year, so this has to come first.
        if (const int seconds = GetFileDate(driverFile); seconds != 0) {
            // Going through uint32_t reads a negative int as a date after January 2038 instead of
            // one before 1970.
            const std::time_t t = std::time_t(uint32_t(seconds));
            std::tm utc{};
            if (gmtime_r(&t, &utc))
                mDriverYear = utc.tm_year + 1900;
        }
        // An unlisted card gets a warning, not a failure. There is one warning slot, and a later
        // warning replaces an earlier one, here the one about video memory.
        if (!CheckCardLists(mDescription))
            mWarning = StrFormat("Unsupported video card: %s", mDescription.c_str());
        // The processor doing a card's work draws the 3D road several times
        // slower than the 2D road: not advised, so a first start takes 2D.
        if (!id.hardware)
            mWarning = StrFormat("No 3D hardware: %s", mDescription.c_str());

        void* raw = nullptr;
        ThrowDXError(mDD7->QueryInterface(DDInterfaceId::Direct3D7, &raw), "QueryInterface IID_IDirect3D7");
        mD3D = static_cast<Direct3D*>(raw);
        // DirectDraw wants the cooperative level set before surfaces are created.
        ThrowDXError(mDD7->SetCooperativeLevel(window, ddscl::kNormal), "SetCooperativeLevel");
        DDSurfaceDesc desc;
        desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
        desc.caps = ddcaps::kOffscreenPlain | ddcaps::kDevice3D;
        desc.width = 100;
        desc.height = 100;
        ThrowDXError(mDD7->CreateSurface(desc, &mRenderTarget), "CreateSurface (Primary)");
        // Same size as the render target. The render tests index this image with a fixed row
        // length of 100, so the two sizes and those tests must change together.
        mResultImage.Create(100, 100);
        ThrowDXError(mD3D->CreateDevice(mRenderTarget, &mDevice), "CreateDevice");
        int formats = 0;
        ThrowDXError(mDevice->EnumTextureFormats(&CollectFormatCode, &formats), "EnumTextureFormats");
        // A8R8G8B8 is preferred. With only A4R4G4B4 the test goes on with a warning, and with
        // neither it fails.
        if (!(formats & kTextureA8R8G8B8)) {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(formats & kTextureA4R4G4B4)) {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
        }
        mUse4444 = !(formats & kTextureA8R8G8B8);
        DDSurfaceDesc tex;
        tex.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat;
        tex.caps = ddcaps::kTexture;
        tex.caps2 = ddcaps::kTextureManage;
        tex.width = 64;
        tex.height = 64;
        // DrawSourceImage writes its texels in the layout chosen here, going by mUse4444.
        tex.pixelFormat = MakeTexturePixelFormat(mUse4444 ? kTextureA4R4G4B4 : kTextureA8R8G8B8);
        ThrowDXError(CreateTextureSurface(mDD7, tex, &mTexture1), "CreateSurface (TextureSurface1)");
        ThrowDXError(CreateTextureSurface(mDD7, tex, &mTexture2), "CreateSurface (TextureSurfacd2)");
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
    return true;
}

// Reads one value and accepts it only when its stored type is the wanted one. On entry *length is
// the room in data, afterwards the size of the value.
bool D3DTester::ReadValue(const char* name, uint32_t type, void* data, uint32_t* length)
{
    uint32_t got = 0;
    return QueryRegistryValue(mRegKey, name, &got, data, length) && got == type;
}

// Takes over a stored outcome made with the same version, memory limits and adapter. Returns true
// only for a stored pass; mNoStoredResult stays true unless every value could be read and matched.
bool D3DTester::ReadCachedResults()
{
    mNoStoredResult = true;
    if (!mRegKey)
        return false;
    auto dword = [&](const char* name, uint32_t want) {
        uint8_t bytes[4] = {};
        uint32_t length = 4;
        if (!ReadValue(name, reg::kDword, bytes, &length) || length != 4)
            return false;
        // Lowest byte first, the order in which WriteResults lays the numbers out.
        return (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                uint32_t(bytes[3]) << 24) == want;
    };
    if (!dword("Version", kVersion) || !dword("MinVidMemory", uint32_t(mMinVidMemory)) ||
        !dword("RecVidMemory", uint32_t(mRecVidMemory)))
        return false;
    uint8_t guid[16];
    uint32_t length = 16;
    if (!ReadValue("DisplayGUID", reg::kBinary, guid, &length) || length != 16 ||
        std::memcmp(guid, mDisplayGUID.data(), 16) != 0)
        return false;
    auto text = [&](const char* name, std::string& out) {
        char buffer[4096];
        uint32_t size = sizeof(buffer);
        if (!ReadValue(name, reg::kString, buffer, &size))
            return false;
        // Stops at the terminating zero if the stored size counts one, and at the size if it does
        // not.
        out.assign(buffer, strnlen(buffer, size));
        return true;
    };
    if (!text("FailureReason", mFailureReason) || !text("Warning", mWarning))
        return false;
    mNoStoredResult = false;
    return mFailureReason.empty();
}

void D3DTester::WriteResults()
{
    if (!mRegKey)
        return;
    // Lowest byte first whatever the machine's own order, as ReadCachedResults expects.
    auto dword = [](uint32_t value) {
        return std::array<uint8_t, 4>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    };
    const std::array<uint8_t, 4> version = dword(kVersion);
    const std::array<uint8_t, 4> minMemory = dword(uint32_t(mMinVidMemory));
    const std::array<uint8_t, 4> recMemory = dword(uint32_t(mRecVidMemory));
    // One rewrite of the settings store for the whole outcome: it comes during
    // display set-up, before the first frame. Both strings with their
    // terminating zero.
    const RegistryValueToSet values[] = {
        {"Version", reg::kDword, version.data(), 4},
        {"MinVidMemory", reg::kDword, minMemory.data(), 4},
        {"RecVidMemory", reg::kDword, recMemory.data(), 4},
        {"DisplayGUID", reg::kBinary, mDisplayGUID.data(), 16},
        {"FailureReason", reg::kString, mFailureReason.c_str(), uint32_t(mFailureReason.size() + 1)},
        {"Warning", reg::kString, mWarning.c_str(), uint32_t(mWarning.size() + 1)},
    };
    SetRegistryValues(mRegKey, values);
}

// "vhwb.dat" refuses a card before anything else is asked. If "vhw.dat" can be opened, it alone
// decides, even when it is empty; only without it do the driver's year and then the maker's name
// count.
bool D3DTester::CheckCardLists(const std::string& description)
{
    const std::string folder = mCardListFolder.empty() ? std::string() : mCardListFolder + "/";
    bool opened = false;
    if (ListMatches(folder + "vhwb.dat", description, &opened))
        return false;
    const bool listed = ListMatches(folder + "vhw.dat", description, &opened);
    if (opened)
        return listed;
    if (mDriverYear >= 2002)
        return true;
    // The space in "ati " matters: without it a word such as "Corporation" in the description
    // would match.
    return StrFindNoCase(description.c_str(), "nvidia") >= 0 || StrFindNoCase(description.c_str(), "radeon") >= 0 ||
           StrFindNoCase(description.c_str(), "ati ") >= 0;
}

// ---- render tests ----

struct D3DTester::BlendTest {
    // Two tiles are drawn over each other on black: fill1 is the texture and color1 the vertex
    // colour of the lower one, fill2 and color2 those of the upper. The expected value has no
    // alpha, since Distance2 ignores it. A wrong colour gives the failure text, mere unevenness
    // the warning.
    uint32_t srcBlend, destBlend;
    bool alphaModulate;
    uint32_t fill1, color1, fill2, color2;
    uint32_t expected;
    const char* failure;
    const char* warning;
};

bool D3DTester::RunRenderTests()
{
    // In the first test opaque blue is covered by red with alpha 0x80, about half, giving roughly
    // 0x80007F, within tolerance of 0x7F007F. The additive one sums 0x40 + 0x40 = 0x80; the third
    // first halves 0x80 to 0x40 by its alpha. The last has opaque texels and takes its half alpha
    // from the vertex colour, so it passes only if the two alphas are multiplied.
    static const BlendTest tests[] = {
        {d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha, false, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF,
         0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform."},
        {d3dblend::kOne, d3dblend::kOne, false, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
         "Additive blend not supported.", "Additive blend test not uniform."},
        {d3dblend::kSrcAlpha, d3dblend::kOne, false, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080,
         "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform."},
        {d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha, true, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF,
         0x7F007F, "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform."},
    };
    for (const BlendTest& test : tests)
        if (!RunBlendTest(test))
            return false;
    return RunClipTest();
}

// Opens a scene on opaque black and sets the states that all tests rely on. If it throws the scene
// may be open, so callers end it in their handler.
void D3DTester::BeginTestScene(uint32_t srcBlend, uint32_t destBlend)
{
    ThrowDXError(mDevice->BeginScene(), "");
    ThrowDXError(mDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0), "Clear");
    ThrowDXError(mDevice->SetRenderState(d3drs::kAlphaBlendEnable, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    ThrowDXError(mDevice->SetRenderState(d3drs::kSrcBlend, srcBlend),
                 srcBlend == d3dblend::kOne ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE"
                                            : "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA");
    ThrowDXError(mDevice->SetRenderState(d3drs::kDestBlend, destBlend),
                 destBlend == d3dblend::kOne ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE"
                                             : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    // Without culling, the winding order of the strip in DrawSourceImage does not matter.
    ThrowDXError(mDevice->SetRenderState(d3drs::kCullMode, kCullNone), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

// Copies the pixels into mTexture1 and draws them with their top left corner at x, y, multiplied
// or not by color as the texture stage is set. Width and height must not exceed 64, the texture's
// size.
void D3DTester::DrawSourceImage(const uint32_t* pixels, int width, int height, int x, int y, uint32_t color)
{
    // One 64 x 64 tile here; the tile goes into the texture, then a strip.
    DDSurfaceDesc desc;
    ThrowDXError(mTexture1->Lock(&desc, ddlock::kWait | ddlock::kWriteOnly), "Lock Texture");
    auto* base = static_cast<uint8_t*>(desc.surface);
    // A smaller image leaves part of the texture unwritten, which would still hold texels of an
    // earlier draw.
    if (width < 64 || height < 64)
        for (uint32_t row = 0; row < desc.height; ++row)
            std::memset(base + size_t(row) * size_t(desc.pitch), 0, size_t(desc.width) * (mUse4444 ? 2 : 4));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t p = pixels[size_t(row) * size_t(width) + size_t(col)];
            uint8_t* out = base + size_t(row) * size_t(desc.pitch);
            if (mUse4444) {
                // Keeps the top four bits of each channel: 0x80FF0000 becomes 0x8F00.
                const uint16_t t = uint16_t(((p >> 16) & 0xF000) | ((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) |
                                            ((p >> 4) & 0xF));
                std::memcpy(out + size_t(col) * 2, &t, 2);
            } else {
                std::memcpy(out + size_t(col) * 4, &p, 4);
            }
        }
    ThrowDXError(mTexture1->Unlock(), "Texture Unlock");
    // In Direct3D 7 pixel centres lie on whole coordinates. Half a pixel less makes a 64-wide tile
    // at 0 span -0.5 to 63.5, so each texel falls exactly on one pixel and is not blended with its
    // neighbour.
    const float fx = float(x) - 0.5f, fy = float(y) - 0.5f, w = float(width), h = float(height);
    const float u = w / 64.0f, v = h / 64.0f;
    D3DTLVertex strip[4];
    const float xs[4] = {fx, fx, fx + w, fx + w};
    const float ys[4] = {fy, fy + h, fy, fy + h};
    const float us[4] = {0, 0, u, u};
    const float vs[4] = {0, v, 0, v};
    for (int i = 0; i < 4; ++i) {
        strip[i].x = xs[i];
        strip[i].y = ys[i];
        strip[i].diffuse = color;
        strip[i].u = us[i];
        strip[i].v = vs[i];
    }
    ThrowDXError(mDevice->SetTexture(0, mTexture1), "SetTexture theTexture");
    ThrowDXError(mDevice->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, strip, 4, kDrawPrimitiveWait),
                 "DrawPrimitive");
    ThrowDXError(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
}

// Reads the render target back into mResultImage as 0xFFRRGGBB, whatever its channel masks are.
// The scene must have ended before this is called.
void D3DTester::CopyPrimary()
{
    DDSurfaceDesc desc;
    ThrowDXError(mRenderTarget->Lock(&desc, ddlock::kWait), "CopyPrimary Lock");
    // Gives the lock back on every way out, the exceptions for unsuitable depths below included.
    struct Unlocker {
        DDSurface* s;
        ~Unlocker() { s->Unlock(); }
    } unlock{mRenderTarget};
    const DDPixelFormat& pf = desc.pixelFormat;
    if (pf.bitCount == 24)
        throw TestException("Can't test 24-bit mode.");
    if (pf.bitCount != 32 && pf.bitCount != 16)
        throw TestException("Invalid Color Depth");
    const int bytes = int(pf.bitCount / 8);
    const int w = std::min<int>(int(desc.width), mResultImage.mWidth);
    const int h = std::min<int>(int(desc.height), mResultImage.mHeight);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch);
        for (int x = 0; x < w; ++x) {
            // Starts at zero because a 16-bit pixel fills only two of the four bytes.
            uint32_t p = 0;
            std::memcpy(&p, row + size_t(x) * bytes, size_t(bytes));
            mResultImage.mBits[size_t(y) * size_t(mResultImage.mWidth) + size_t(x)] =
                0xFF000000u | Channel(p, pf.redMask, 23) | Channel(p, pf.greenMask, 15) | Channel(p, pf.blueMask, 7);
        }
    }
}

// Draws the two tiles of a test and judges the result. False means mFailureReason is set; uneven
// but acceptable colours only set a warning and return true.
bool D3DTester::RunBlendTest(const BlendTest& test)
{
    try {
        try {
            BeginTestScene(test.srcBlend, test.destBlend);
            // Nothing resets this stage state, so it also holds for the tests that follow. The
            // clip test draws with vertex alpha 255, where multiplying changes nothing.
            if (test.alphaModulate)
                ThrowDXError(mDevice->SetTextureStageState(0, d3dtss::kAlphaOp, kTextureOpModulate),
                             "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
            std::vector<uint32_t> image(64 * 64, test.fill1);
            DrawSourceImage(image.data(), 64, 64, 0, 0, test.color1);
            std::fill(image.begin(), image.end(), test.fill2);
            DrawSourceImage(image.data(), 64, 64, 0, 0, test.color2);
            ThrowDXError(mDevice->EndScene(), "EndScene");
        } catch (const TestException&) {
            // The scene must not stay open when a call in it fails; the exception then goes on to
            // the outer handler, which records its text.
            mDevice->EndScene();
            throw;
        }
        CopyPrimary();
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
    const uint32_t first = mResultImage.mBits[0];
    bool uniform = true;
    // The 10 x 10 pixels in the top left corner stand for the whole tile. Uniformity is exact
    // equality with the first pixel, much stricter than the tolerance for the expected colour.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = mResultImage.mBits[size_t(y) * 100 + size_t(x)];
            if (Distance2(p, test.expected) > 768) {
                mFailureReason = test.failure;
                return false;
            }
            uniform = uniform && p == first;
        }
    if (!uniform)
        mWarning = test.warning;
    return true;
}

// Checks that a tile hanging over the top left edge is cut off and not moved or distorted. Wrong
// pixels are only a warning; false comes from failed calls alone.
bool D3DTester::RunClipTest()
{
    try {
        try {
            BeginTestScene(d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
            std::vector<uint32_t> stripes(64 * 64);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    stripes[size_t(y) * 64 + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
            // At -2, -2 pixel 0 shows texel 2, so 62 x 62 pixels stay visible. The shift is even,
            // which keeps odd columns white and even ones black; a shift by one column would swap
            // them and be noticed.
            DrawSourceImage(stripes.data(), 64, 64, -2, -2, 0xFFFFFFFF);
            ThrowDXError(mDevice->EndScene(), "EndScene");
        } catch (const TestException&) {
            mDevice->EndScene();
            throw;
        }
        CopyPrimary();
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x) {
            const uint32_t want = (x & 1) ? 0xFFFFFF : 0;
            if (Distance2(mResultImage.mBits[size_t(y) * 100 + size_t(x)], want) > 768) {
                mWarning = "Clip problem detected.";
                return true;
            }
        }
    return true;
}

} // namespace Korvo
