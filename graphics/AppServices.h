// What images need of the application object. The framework's application
// object implements this interface and points gAppServices at itself when it
// is made (the images' view of the object the framework knows as
// gKorvoAppBase); until then (and in tools and tests without an application) the pointer is
// null and images work on their own: they register nowhere, have no display
// and saturate their additive sums arithmetically.
#pragma once

#include <cstdint>
#include <string>

namespace Korvo {

class MemoryImage;
class NativeDisplay;
class SharedImageRef;

// An image shared by file name and variant. The application keeps these
// records in a map and deletes the image of a record whose count fell to 0
// when it sees mPurgeSharedImages raised.
struct SharedImage {
    MemoryImage* mImage = nullptr;
    int mRefCount = 0;
};

class AppServices {
public:
    AppServices();
    virtual ~AppServices() = default;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // Inserts the image into the set of live memory images, under the
    // display lock.
    virtual void AddMemoryImage(MemoryImage* image) = 0;
    // Removes the image from that set under the display lock and, when a
    // display exists, lets it drop the image's texture data.
    virtual void RemoveMemoryImage(MemoryImage* image) = 0;
    // When a display exists, lets it drop the image's texture data.
    virtual void Remove3DData(MemoryImage* image) = 0;
    // True when the display runs with 3D acceleration. Only called while
    // GetNativeDisplay() is not null.
    virtual bool Is3DAccelerated() = 0;
    // A handle on the shared record of (file name, variant), loading the
    // image when the record is new; under the display lock.
    virtual SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant) = 0;
    // The display whose pixel format the native caches use, or null while
    // there is none.
    virtual NativeDisplay* GetNativeDisplay() = 0;
    // Lets the display's 3D layer copy the image's texture into bits
    // (width x height words). False when it cannot.
    virtual bool DownloadTexture(MemoryImage* image, uint32_t* bits) = 0;
    // Shows the text in the application's fatal-error box; the program goes
    // on afterwards. The base records it as PopupFatalError does without an
    // application.
    virtual void PopupAnsi(const std::string& text);

    // Entry i is min(i, 255): indexed by the sum of two channel values it
    // gives the sum saturated at 255. Filled once here and never changed.
    uint8_t mAddClampTable[512];
    // Raised when a shared record's count reaches 0; the application clears
    // it after deleting the images of those records.
    bool mPurgeSharedImages = false;
};

// The one application object, or null.
extern AppServices* gAppServices;

// Reports a fatal error: through gAppServices->PopupAnsi when there is an
// application; otherwise the text becomes the last fatal-error text and is
// written to standard error.
void PopupFatalError(const std::string& text);
// The last text recorded without an application ("" when none), and its reset.
std::string GetLastFatalError();
void ClearLastFatalError();

} // namespace Korvo
