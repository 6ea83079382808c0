// The developer's pictures of the program: a screenshot of what the display
// shows, numbered on from the highest screenshot already there, and the image
// dump, which writes every live image with a thumbnail and lists them in an
// HTML report by the memory they hold.

#include "framework/app/KorvoAppBase.h"

#include "core/StringUtil.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/system/Clock.h"
#include "platform/files/FileHandle.h"
#include "platform/files/Files.h"
#include "platform/files/FindFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {

namespace {

// Pixels lent to the image writers for one write; they go back to their
// owner, never to the writer's free.
class LentPicture : public ImageLib::Image {
public:
    LentPicture(uint32_t* bits, int width, int height)
    {
        mBits = bits;
        mWidth = width;
        mHeight = height;
    }
    ~LentPicture() override { mBits = nullptr; }
};

// The number of a screenshot named "image<N>...", read as the C library's
// %d would; -1 for any other name. Numbers too big to be followed by another
// are passed over, so that the next number always exists.
int ScreenshotNumber(const std::string& name)
{
    static const std::string kPrefix = "image";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return -1;
    const char* digits = name.c_str() + kPrefix.size();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(digits, &end, 10);
    if (end == digits || errno == ERANGE || number < 0 || number >= INT_MAX)
        return -1;
    return int(number);
}

// The C library's asctime form of a time ("Tue Dec 15 04:39:06 2026"),
// without its line break; fields outside their ranges are printed as "???".
std::string AscTimeText(const std::tm& time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = time.tm_wday >= 0 && time.tm_wday < 7 ? kDays[time.tm_wday] : "???";
    const char* month = time.tm_mon >= 0 && time.tm_mon < 12 ? kMonths[time.tm_mon] : "???";
    return StrFormat("%.3s %.3s%3d %.2d:%.2d:%.2d %lld", day, month, time.tm_mday, time.tm_hour, time.tm_min,
                     time.tm_sec, 1900LL + time.tm_year);
}

// A byte count with "," between groups of three digits.
std::string Grouped(int64_t value)
{
    if (value >= INT_MIN && value <= INT_MAX)
        return WStringToString(FormatWithCommas(int(value)));
    // Beyond the int range (only a sum of many images gets there).
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    if (value < 0)
        out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

const char* TextureFormatName(int format)
{
    switch (format) {
    case kTextureA8R8G8B8:
        return "A8R8G8B8";
    case kTextureA4R4G4B4:
        return "A4R4G4B4";
    case kTextureR5G6B5:
        return "R5G6B5";
    case kTexturePalette8:
        return "Palette8";
    default:
        return "";
    }
}

// What one live image holds, taken while the image set is locked; a size of
// -1 means the image does not hold that part.
struct ImageAccount {
    MemoryImage* image = nullptr;
    std::string fileName;
    int width = 0;
    int height = 0;
    int64_t bits = -1;
    int64_t palettised = -1;
    int64_t surface = -1;
    int64_t texture = -1;
    int textureFormat = 0;
    int64_t nativeAlpha = -1;
    int64_t rlAlpha = -1;
    int64_t rlAdditive = -1;
    int64_t total = 0;
    bool isVolatile = false;
    bool forced = false;
    bool hasAlpha = false;
    bool hasTrans = false;
};

ImageAccount AccountFor(MemoryImage* image)
{
    ImageAccount a;
    a.image = image;
    a.fileName = image->mFileName;
    a.width = std::max(image->mWidth, 0);
    a.height = std::max(image->mHeight, 0);
    const int64_t pixels = int64_t(a.width) * int64_t(a.height);
    const bool palettised = image->mPalette != nullptr && image->mPaletteIndices != nullptr;
    if (image->mBits != nullptr)
        a.bits = 4 * pixels;
    if (auto* dd = dynamic_cast<DDImage*>(image); dd != nullptr && dd->mSurface != nullptr)
        a.surface = 4 * pixels;
    if (palettised)
        a.palettised = pixels + 1024;
    if (image->mNativeAlpha != nullptr)
        a.nativeAlpha = palettised ? 1024 : 4 * pixels;
    if (image->mRLAlpha != nullptr)
        a.rlAlpha = pixels;
    if (image->mRLAdditive != nullptr)
        a.rlAdditive = pixels;
    if (image->mTexture != nullptr) {
        const auto* data = static_cast<const TextureData*>(image->mTexture);
        a.texture = data->mTextureBytes;
        a.textureFormat = data->mFormat;
    }
    for (int64_t part : {a.bits, a.surface, a.palettised, a.nativeAlpha, a.rlAlpha, a.rlAdditive, a.texture})
        if (part > 0)
            a.total += part;
    a.isVolatile = image->mVolatile;
    a.forced = image->mForced;
    a.hasAlpha = image->mHasAlpha;
    a.hasTrans = image->mHasTrans;
    return a;
}

// One size cell: the label and the size, or a blank for an absent part.
std::string SizeCell(const char* label, int64_t size)
{
    if (size < 0)
        return "<TD>&nbsp;</TD>";
    return std::string("<TD>") + label + "<BR>" + Grouped(size) + "</TD>";
}

std::string FlagCell(const char* label, bool set)
{
    return std::string("<TD>") + (set ? label : "&nbsp;") + "</TD>";
}

// The 64 x 64 thumbnail of a picture: each thumbnail pixel takes the source
// pixel under its centre.
std::vector<uint32_t> Thumbnail(const uint32_t* bits, int width, int height)
{
    constexpr int kSide = 64;
    std::vector<uint32_t> thumb(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        const int64_t sy = int64_t((y + 0.5) * height) / kSide;
        for (int x = 0; x < kSide; ++x) {
            const int64_t sx = int64_t((x + 0.5) * width) / kSide;
            thumb[size_t(y) * kSide + size_t(x)] = bits[size_t(sy) * size_t(width) + size_t(sx)];
        }
    }
    return thumb;
}

// Whether the name is a folder of its own, not a link to one elsewhere.
bool IsRealFolder(const std::string& name)
{
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(platform::DiskPath(name), ec);
    return !ec && status.type() == std::filesystem::file_type::directory;
}

// A freshly deleted folder may linger for a moment on some systems: making it
// again succeeds and the folder then vanishes. Making it again stops once it
// stays; these many attempts are the most it gets.
constexpr int kMaxFolderAttempts = 20;

} // namespace

// --- Screenshot ---------------------------------------------------------------------------------

void KorvoAppBase::TakeScreenshot()
{
    DDInterface* display = mDDInterface;
    if (display == nullptr || display->mDrawSurface == nullptr)
        return;

    std::string folder = GetAppDataFolder() + "_screenshots";
    MakeDirectories(folder);
    // A link or a file in the folder's place: nothing is written through it.
    if (!IsRealFolder(folder))
        return;
    folder += "/";

    int highest = 0;
    platform::FindData entry;
    if (platform::FindHandle* find = platform::FindFirst(folder + "*.png", entry)) {
        do
            highest = std::max(highest, ScreenshotNumber(entry.name));
        while (platform::FindNext(find, entry));
        platform::FindClose(find);
    }
    const int number = highest + 1;

    std::unique_ptr<DDImage> shot;
    {
        // The surface is read as a plain surface, not as the screen the
        // drawing goes to; the cursor thread must not meet it half swapped.
        CritSectLock lock(display->mCritSect);
        platform::DDSurface* surface = display->mDrawSurface;
        display->mDrawSurface = nullptr;
        struct GiveBack {
            DDInterface* display;
            platform::DDSurface* surface;
            ~GiveBack() { display->mDrawSurface = surface; }
        } giveBack{display, surface};
        shot = std::make_unique<DDImage>(display);
        shot->SetSurface(surface);
        shot->GetBits();
        shot->DeleteSurface();
    }

    if (shot->mBits != nullptr && shot->mWidth > 0 && shot->mHeight > 0) {
        LentPicture picture(shot->mBits, shot->mWidth, shot->mHeight);
        ImageLib::WritePNGImage(folder + StrFormat("image%d.png", number), picture);
        // Writing took a while; the loop must not try to catch it up.
        RestartFrameTiming();
    }
}

// --- Image dump ---------------------------------------------------------------------------------

void KorvoAppBase::DumpImages()
{
    // Without an application-data folder there is no dump folder: a bare
    // "_dump" would name one in whatever the current folder is.
    const std::string appData = GetAppDataFolder();
    if (appData.empty())
        return;
    const std::string folder = appData + "_dump";

    DeleteDirectoryTree(folder);
    MakeDirectories(RemoveTrailingSlash(appData));
    for (int attempt = 0; attempt < kMaxFolderAttempts; ++attempt) {
        if (!platform::MakeFolder(folder))
            break;
        platform::SleepMs(100);
    }
    // A link or a file in the folder's place was not removed: nothing is
    // written through it.
    if (!IsRealFolder(folder))
        return;
    const std::string dir = folder + "/";

    std::string report;
    auto line = [&report](const std::string& text) {
        report += text;
        report += "\r\n";
    };

    report += "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    line(AscTimeText(platform::LocalTime()));
    line("</B></FONT><BR>");

    std::vector<ImageAccount> accounts;
    {
        CritSectLock lock(DisplayLock());
        accounts.reserve(mMemoryImageSet.size());
        for (MemoryImage* image : mMemoryImageSet)
            accounts.push_back(AccountFor(image));
    }
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const ImageAccount& a, const ImageAccount& b) { return a.total > b.total; });

    int64_t sum = 0, bitsSum = 0, palettisedSum = 0, surfaceSum = 0, textureSum = 0;
    int64_t nativeAlphaSum = 0, rlAlphaSum = 0, rlAdditiveSum = 0;
    auto add = [](int64_t& to, int64_t part) {
        if (part > 0)
            to += part;
    };
    for (const ImageAccount& a : accounts) {
        sum += a.total;
        add(bitsSum, a.bits);
        add(palettisedSum, a.palettised);
        add(surfaceSum, a.surface);
        add(textureSum, a.texture);
        add(nativeAlphaSum, a.nativeAlpha);
        add(rlAlphaSum, a.rlAlpha);
        add(rlAdditiveSum, a.rlAdditive);
    }

    report += "Total Image Allocation: ";
    report += Grouped(sum);
    report += " bytes<BR>";
    report += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";

    for (size_t k = 0; k < accounts.size(); ++k) {
        const ImageAccount& a = accounts[k];
        const int number = int(std::min<size_t>(k, INT_MAX));
        const std::string pngName = StrFormat("img%04d.png", number);
        const std::string thumbName = StrFormat("thumb%04d.jpg", number);

        line("<TR>");
        line(std::string("<TD><A HREF=") + pngName + "><IMG SRC=" + thumbName + " WIDTH=64 HEIGHT=64></A></TD>");
        line(std::string("<TD ALIGN=RIGHT>") + StrFormat("%d x %d<BR>%s bytes", a.width, a.height, Grouped(a.total).c_str()) +
             "</TD>");
        line(SizeCell("mBits", a.bits));
        line(SizeCell("Palletized", a.palettised));
        line(SizeCell("DDSurface", a.surface));
        if (a.texture < 0)
            line("<TD>&nbsp;</TD>");
        else
            line(std::string("<TD>Texture<BR>") + TextureFormatName(a.textureFormat) + "<BR>" + Grouped(a.texture) +
                 "</TD>");
        line(FlagCell("Volatile", a.isVolatile));
        line(FlagCell("Forced", a.forced));
        line(FlagCell("HasAlpha", a.hasAlpha));
        line(FlagCell("HasTrans", a.hasTrans));
        line(SizeCell("NativeAlpha", a.nativeAlpha));
        line(SizeCell("RLAlpha", a.rlAlpha));
        line(SizeCell("RLAdditive", a.rlAdditive));
        line(std::string("<TD>") + (a.fileName.empty() ? std::string("&nbsp;") : a.fileName) + "</TD>");
        line("</TR>");

        // The copy is made while no other thread can destroy the image; an
        // image gone since the walk keeps its row and gets no files.
        std::unique_ptr<MemoryImage> copy;
        {
            CritSectLock lock(DisplayLock());
            if (mMemoryImageSet.count(a.image) != 0)
                copy = std::make_unique<MemoryImage>(*a.image);
        }
        if (!copy || copy->mWidth <= 0 || copy->mHeight <= 0)
            continue;
        uint32_t* bits = copy->GetBits();
        if (bits == nullptr)
            continue;
        std::vector<uint32_t> thumb = Thumbnail(bits, copy->mWidth, copy->mHeight);
        ImageLib::WriteJPEGImage(dir + thumbName, LentPicture(thumb.data(), 64, 64));
        ImageLib::WritePNGImage(dir + pngName, LentPicture(bits, copy->mWidth, copy->mHeight));
    }

    line("<TR>");
    line("<TD>Totals</TD>");
    for (int64_t total : {sum, bitsSum, palettisedSum, surfaceSum, textureSum})
        line(std::string("<TD>") + Grouped(total) + "</TD>");
    for (int i = 0; i < 4; ++i)
        line("<TD>&nbsp;</TD>");
    for (int64_t total : {nativeAlphaSum, rlAlphaSum, rlAdditiveSum})
        line(std::string("<TD>") + Grouped(total) + "</TD>");
    line("<TD>&nbsp;</TD>");
    line("</TR>");
    line("</TABLE></CENTER></BODY></HTML>");

    platform::WriteFileAtomic(dir + "imagelist.html", report.data(), report.size());
}

} // namespace Korvo
