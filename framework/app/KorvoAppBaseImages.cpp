// The application's image registry: the set of live memory images, loading
// images from files, images shared by file name, copies of images, the
// questions about 3D acceleration and the byte-scaled HSL colours.

#include "framework/app/KorvoAppBase.h"
#include "framework/app/RepeatedPictures.h"

#include "core/StringUtil.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvo {

namespace {

// Shared records whose image their first requester is still making. The
// image is made outside the display lock (decoding takes long, and making
// a display image takes that lock itself); a later requester of the same
// record waits here for it rather than going off with an empty record.
// The records of every application object meet in one set: a record is
// known by its address, and a wake-up of another record's waiter only makes
// it look again. Nobody asks for a shared image while holding the display
// lock: the maker needs that lock to make its display image.
std::mutex gMakingLock;
std::condition_variable gMade;
std::set<const SharedImage*> gMaking;

// Marks the record as made when its maker leaves, whatever way it leaves,
// so that no waiter is left behind.
class MakingRecord {
public:
    explicit MakingRecord(SharedImage* record) : mRecord(record) {}
    ~MakingRecord()
    {
        {
            std::lock_guard<std::mutex> lock(gMakingLock);
            gMaking.erase(mRecord);
        }
        gMade.notify_all();
    }
    MakingRecord(const MakingRecord&) = delete;
    MakingRecord& operator=(const MakingRecord&) = delete;

    // Hands the image to the record and to everyone waiting for it.
    void Publish(MemoryImage* image)
    {
        std::lock_guard<std::mutex> lock(gMakingLock);
        mRecord->mImage = image;
    }

private:
    SharedImage* mRecord;
};

void WaitUntilMade(const SharedImage* record)
{
    std::unique_lock<std::mutex> lock(gMakingLock);
    gMade.wait(lock, [record] { return gMaking.count(record) == 0; });
}

// The decoder's pixel target: the display image of that size, all 0. Called
// where a decoding library may long-jump, so nothing is thrown through it.
uint32_t* MakeDisplayImagePixels(void* context, int width, int height)
{
    try {
        auto* image = static_cast<DDImage*>(context);
        image->Create(width, height);
        return image->GetBits();
    } catch (...) {
        return nullptr;
    }
}

// --- Repeated pictures -----------------------------------------------------------------------------
// A file's decoded pixels, kept from its second decode on while the keeping
// is on. A picture is known by its file name and by what else decides its
// pixels: whether alpha companions are looked for and the colour a picture
// made from an alpha file alone takes.
struct RepeatedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bits;
};

// Larger pictures are rarely read twice, and keeping them would cost more
// than it saves; the whole keeping stays small beside the game's pictures.
constexpr std::size_t kRepeatedPictureMaxBytes = 1u << 20;
constexpr std::size_t kRepeatedPicturesMaxBytes = 24u << 20;

struct RepeatedPictures {
    std::mutex lock;
    bool keeping = false;
    std::unordered_map<std::string, int> decodes;
    std::unordered_map<std::string, std::shared_ptr<const RepeatedPicture>> kept;
    std::size_t keptBytes = 0;
};

RepeatedPictures& Repeated()
{
    static RepeatedPictures repeated;
    return repeated;
}

std::string RepeatedPictureKey(const std::string& fileName)
{
    std::string key = fileName;
    key += ImageLib::gLookForAlphaCompanions.load() ? "|a|" : "|-|";
    key += std::to_string(ImageLib::GetAlphaOnlyColor());
    return key;
}

std::shared_ptr<const RepeatedPicture> FindRepeatedPicture(const std::string& key)
{
    RepeatedPictures& repeated = Repeated();
    std::lock_guard<std::mutex> lock(repeated.lock);
    if (!repeated.keeping)
        return nullptr;
    auto it = repeated.kept.find(key);
    return it != repeated.kept.end() ? it->second : nullptr;
}

// Counts a decode of the file; from the second on its pixels are kept.
void NoteDecodedPicture(const std::string& key, const uint32_t* bits, int width, int height)
{
    RepeatedPictures& repeated = Repeated();
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(uint32_t);
    {
        std::lock_guard<std::mutex> lock(repeated.lock);
        if (!repeated.keeping || ++repeated.decodes[key] < 2 || repeated.kept.count(key) != 0 ||
            bytes > kRepeatedPictureMaxBytes || repeated.keptBytes + bytes > kRepeatedPicturesMaxBytes)
            return;
        repeated.keptBytes += bytes;
    }
    auto picture = std::make_shared<RepeatedPicture>();
    picture->width = width;
    picture->height = height;
    picture->bits.assign(bits, bits + std::size_t(width) * std::size_t(height));
    std::lock_guard<std::mutex> lock(repeated.lock);
    // Switched off meanwhile, or kept by another thread first: not kept.
    if (!repeated.keeping || !repeated.kept.emplace(key, std::move(picture)).second)
        repeated.keptBytes -= std::min(repeated.keptBytes, bytes);
}

} // namespace

void KeepRepeatedPictures(bool keep)
{
    RepeatedPictures& repeated = Repeated();
    std::lock_guard<std::mutex> lock(repeated.lock);
    repeated.keeping = keep;
    repeated.decodes.clear();
    repeated.kept.clear();
    repeated.keptBytes = 0;
}

bool KeepsRepeatedPictures()
{
    RepeatedPictures& repeated = Repeated();
    std::lock_guard<std::mutex> lock(repeated.lock);
    return repeated.keeping;
}

std::size_t KeptRepeatedPictureCount()
{
    RepeatedPictures& repeated = Repeated();
    std::lock_guard<std::mutex> lock(repeated.lock);
    return repeated.kept.size();
}

std::size_t KeptRepeatedPictureBytes()
{
    RepeatedPictures& repeated = Repeated();
    std::lock_guard<std::mutex> lock(repeated.lock);
    return repeated.keptBytes;
}

// --- Live images ---------------------------------------------------------------------------------

void KorvoAppBase::AddMemoryImage(MemoryImage* image)
{
    CritSectLock lock(DisplayLock());
    mMemoryImageSet.insert(image);
}

void KorvoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    {
        CritSectLock lock(DisplayLock());
        mMemoryImageSet.erase(image);
    }
    Remove3DData(image);
}

void KorvoAppBase::Remove3DData(MemoryImage* image)
{
    if (mDDInterface != nullptr)
        mDDInterface->Remove3DData(image);
}

NativeDisplay* KorvoAppBase::GetNativeDisplay()
{
    return mDDInterface;
}

bool KorvoAppBase::DownloadTexture(MemoryImage* image, uint32_t* bits)
{
    // Textures exist only on the 3D road.
    return mDDInterface != nullptr && mDDInterface->mD3DInterface != nullptr &&
           mDDInterface->mD3DInterface->DownloadTexture(image, bits);
}

void KorvoAppBase::ReInitImages()
{
    // A copy: re-initialising may make or drop helper images, and an image
    // dropped on the way is passed over.
    std::vector<MemoryImage*> images(mMemoryImageSet.begin(), mMemoryImageSet.end());
    for (MemoryImage* image : images)
        if (mMemoryImageSet.count(image) != 0)
            image->ReInit();
}

void KorvoAppBase::DeleteNativeImageData()
{
    std::vector<MemoryImage*> images(mMemoryImageSet.begin(), mMemoryImageSet.end());
    for (MemoryImage* image : images)
        if (mMemoryImageSet.count(image) != 0)
            image->DeleteNativeData();
}

void KorvoAppBase::DeleteExtraImageData()
{
    CritSectLock lock(DisplayLock());
    for (MemoryImage* image : mMemoryImageSet)
        image->DeleteExtraBuffers();
}

// --- Loading and sharing -------------------------------------------------------------------------

DDImage* KorvoAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    // A display image needs its display; before there is one nothing loads.
    if (mDDInterface == nullptr)
        return nullptr;
    // Decoded straight into the display image's own pixels: no second
    // buffer to fill and copy.
    std::unique_ptr<DDImage> image(new DDImage(mDDInterface));
    const std::string repeatedKey = KeepsRepeatedPictures() ? RepeatedPictureKey(fileName) : std::string();
    if (!repeatedKey.empty()) {
        if (std::shared_ptr<const RepeatedPicture> kept = FindRepeatedPicture(repeatedKey)) {
            image->Create(kept->width, kept->height);
            uint32_t* bits = image->GetBits();
            if (bits == nullptr)
                return nullptr;
            std::memcpy(bits, kept->bits.data(), kept->bits.size() * sizeof(uint32_t));
            image->mFileName = fileName;
            image->BitsChanged();
            if (commitBits)
                image->CommitBits();
            image->mFilePicture = true;
            return image.release();
        }
    }
    ImageLib::PixelTarget target;
    target.make = MakeDisplayImagePixels;
    target.context = image.get();
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::GetImage(fileName, true, target);
    if (!decoded || decoded->mBits != image->mBits)
        return nullptr;
    if (!repeatedKey.empty())
        NoteDecodedPicture(repeatedKey, image->mBits, image->mWidth, image->mHeight);
    image->mFileName = fileName;
    image->BitsChanged();
    if (commitBits)
        image->CommitBits();
    image->mFilePicture = true;
    return image.release();
}

SharedImageRef KorvoAppBase::GetSharedImage(const std::string& fileName, const std::string& variant)
{
    return GetSharedImage(fileName, variant, nullptr);
}

SharedImageRef KorvoAppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* isNew)
{
    // Sharing ignores letter case in both the file name and the variant.
    std::pair<std::string, std::string> key(StringToUpper(fileName), StringToUpper(variant));
    SharedImageRef ref;
    bool toMake = false;
    {
        CritSectLock lock(DisplayLock());
        auto result = mSharedImageMap.insert({key, SharedImage()});
        ref = &result.first->second;
        // A failed load is not remembered: a record left without its image
        // is made again by the next requester, so a file that appears later
        // is found then. Requesters that come while it is being made wait
        // for that attempt.
        std::lock_guard<std::mutex> making(gMakingLock);
        toMake = result.second ||
                 (ref.mSharedImage->mImage == nullptr && gMaking.count(ref.mSharedImage) == 0);
        if (toMake) {
            // Marked before the display lock opens, so no later requester
            // can see the record without also seeing that it is being made.
            gMaking.insert(ref.mSharedImage);
        }
    }
    if (isNew != nullptr)
        *isNew = toMake;

    if (!toMake) {
        WaitUntilMade(ref.mSharedImage);
        return ref;
    }

    MakingRecord making(ref.mSharedImage);
    MemoryImage* image = nullptr;
    if (!fileName.empty() && fileName[0] == '!') {
        // Named for an image the program draws itself: nothing on disk.
        if (mDDInterface != nullptr)
            image = new DDImage(mDDInterface);
    } else {
        image = GetImage(fileName, false);
    }
    making.Publish(image);
    return ref;
}

// --- Copies ---------------------------------------------------------------------------------------

DDImage* KorvoAppBase::CopyImageRect(MemoryImage* image, const Rect& rect)
{
    if (mDDInterface == nullptr || image == nullptr)
        return nullptr;
    DDImage* copy = new DDImage(mDDInterface);
    copy->Create(rect.mWidth, rect.mHeight);
    Graphics g(copy);
    g.DrawImage(image, -rect.mX, -rect.mY);
    copy->CopyAttributes(image);
    return copy;
}

DDImage* KorvoAppBase::CopyImage(MemoryImage* image)
{
    if (image == nullptr)
        return nullptr;
    return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// --- 3D -------------------------------------------------------------------------------------------------

bool KorvoAppBase::Is3DAccelerated()
{
    return mDDInterface != nullptr && mDDInterface->mIs3D;
}

bool KorvoAppBase::Is3DAccelerationSupported()
{
    return mDDInterface != nullptr && mDDInterface->mD3DTested && mDDInterface->mD3DFailureReason.empty();
}

bool KorvoAppBase::Is3DAccelerationRecommended()
{
    return Is3DAccelerationSupported() && mDDInterface->mD3DWarning.empty();
}

// --- HSL -----------------------------------------------------------------------------------------------

uint32_t KorvoAppBase::HSLToRGB(int hue, int saturation, int lightness)
{
    const int h = hue;
    const int s = saturation;
    const int l = lightness;
    const int q = l < 128 ? (s + 255) * l / 255 : s + l - s * l / 255;
    const int p = 2 * l - q;
    const int sextant = 6 * h / 256;
    const int frac = (h - sextant * 256 / 6) * 6;
    // frac x (q - p) is exact; only the scaling by 1/255 rounds.
    const double delta = double(frac * (q - p)) * 0.00392156862745098;
    int mid1 = int(p + delta);
    if (mid1 > 255)
        mid1 = 255;
    int mid2 = int(q - delta);
    if (mid2 < 0)
        mid2 = 0;

    int red = q;
    int green = mid1;
    int blue = p;
    switch (sextant) {
    case 1:
        red = mid2, green = q, blue = p;
        break;
    case 2:
        red = p, green = q, blue = mid1;
        break;
    case 3:
        red = p, green = mid2, blue = q;
        break;
    case 4:
        red = mid1, green = p, blue = q;
        break;
    case 5:
        red = q, green = p, blue = mid2;
        break;
    default: // 0, and a hue of 256 that came round again
        break;
    }
    // Each channel keeps its own byte, so out-of-range arguments cannot
    // reach the alpha or the other channels.
    return 0xFF000000u | (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
}

uint32_t KorvoAppBase::RGBToHSL(int red, int green, int blue)
{
    // Kept to the byte range: outside it the divisors below can reach 0.
    const int r = std::clamp(red, 0, 255);
    const int g = std::clamp(green, 0, 255);
    const int b = std::clamp(blue, 0, 255);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    int l = (max + min) / 2;
    int s = 0;
    int h = 0;
    if (max != min) {
        const int d = max - min;
        s = l <= 128 ? d * 256 / (max + min) : d * 256 / (512 - max - min);
        int h6 = 0;
        if (r == max && g == min)
            h6 = 1280 + (max - b) * 256 / d;
        else if (r == max)
            h6 = 256 + (g - max) * 256 / d;
        else if (g == max && b == min)
            h6 = 256 + (max - r) * 256 / d;
        else if (g == max)
            h6 = 768 + (b - max) * 256 / d;
        else if (r == min)
            h6 = 768 + (max - g) * 256 / d;
        else
            h6 = 1280 + (r - max) * 256 / d;
        h = h6 / 6;
    }
    // The scale runs to 256 at its ends (a pure red's hue, the saturation
    // of any colour with a zero channel), but each value has one byte: the
    // hue comes round to 0, the others stop at 255.
    if (h >= 256)
        h -= 256;
    s = std::min(s, 255);
    l = std::min(l, 255);
    return 0xFF000000u | (uint32_t(l) & 0xFF) << 16 | (uint32_t(s) & 0xFF) << 8 | (uint32_t(h) & 0xFF);
}

} // namespace Korvo
