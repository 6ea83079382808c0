// The resource manager: every image, sound and font of the program by a
// string id, sorted into named groups that load and unload as units. It
// learns them from an XML manifest ("properties\resources.xml"), loads a
// group whole or one resource at a time (so a caller can show progress),
// hands the loaded objects out by id and unloads groups again.
//
// Every operation reports through one error recorder that keeps the first
// error until a load start clears it; while the manifest is read, the text
// says on which line of which file it happened.
//
// The manager has no lock: a loading thread may run StartLoadResources and
// LoadNextResource while the UI thread only reads records the loader does not
// touch. Images come from the application's shared-image registry, which
// takes the display lock itself.
#pragma once

#include "core/StringUtil.h"
#include "graphics/AnimInfo.h"
#include "graphics/SharedImageRef.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Korvo {

class Font;
class Image;
class KorvoAppBase;
class MemoryImage;
class XMLElement;
class XMLParser;

// Thrown by the throwing lookups for an id the manager does not hold loaded;
// the message is the manager's error text at the moment of the throw.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(const std::string& message) : mMessage(message) {}
    const char* what() const noexcept override { return mMessage.c_str(); }

    std::string mMessage;
};

class ResourceManager {
public:
    enum ResType {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2,
    };

    // Manifest cell grids beyond this many rows or columns are refused: a
    // cell is at least one pixel wide, and the animation of a grid has one
    // frame per cell along its longer side.
    static constexpr int kMaxCellsPerSide = 65536;
    // Every record after a SetDefaults carries a copy of its path and id
    // prefix; longer values are refused, so that a manifest's records never
    // take more than a bounded multiple of the manifest's own size.
    static constexpr std::size_t kMaxDefaultLength = 1024;

    // The part every record shares. A record lives in exactly one type map,
    // which owns it, and in the list of its group.
    class BaseRes {
    public:
        explicit BaseRes(int type) : mType(type) {}
        virtual ~BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        // Unloads the object and keeps the record, which can load again.
        virtual void DeleteResource() {}

        int mType;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        // Every attribute of the manifest element as written.
        std::map<std::u16string, std::u16string> mXMLAttributes;
        // The path is "!program": code makes the object, nothing loads it.
        bool mFromProgram = false;
    };

    class ImageRes : public BaseRes {
    public:
        ImageRes() : BaseRes(ResType_Image) {}
        void DeleteResource() override;

        SharedImageRef mImage; // empty while not loaded
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        AnimInfo mAnimInfo;
    };

    class SoundRes : public BaseRes {
    public:
        SoundRes() : BaseRes(ResType_Sound) {}
        void DeleteResource() override;

        int mSoundId = -1;     // -1 while not loaded
        double mVolume = -1.0; // below 0: the sound's base volume is left alone
        int mPanning = 0;      // 0: the base pan is left alone
    };

    class FontRes : public BaseRes {
    public:
        FontRes() : BaseRes(ResType_Font) {}
        ~FontRes() override;
        void DeleteResource() override;

        Font* mFont = nullptr;   // owned; null while not loaded
        Image* mImage = nullptr; // owned; only for a font drawn from an image file
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;
    };

    // Ids are compared byte by byte; group names without regard to case.
    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList, StrILess>;

    explicit ResourceManager(KorvoAppBase* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // --- Reading manifests ---------------------------------------------------------------
    // Reads one manifest and adds its records; true exactly when no error is
    // recorded. Records accumulate over calls.
    bool ParseResourcesFile(const std::string& fileName);

    // Reads the attributes every record shares and registers the record.
    // When it answers true the map owns the record; when false the caller
    // still does.
    virtual bool ParseCommonResource(XMLElement* element, BaseRes* res, ResMap& resMap);
    virtual bool ParseSoundResource(XMLElement* element);
    virtual bool ParseImageResource(XMLElement* element);
    virtual bool ParseFontResource(XMLElement* element);
    virtual bool ParseSetDefaults(XMLElement* element);
    // Reads the elements of one group up to its end.
    virtual bool ParseResources();

    // --- Errors ---------------------------------------------------------------------------------
    // Records the message unless an error is already recorded; always false.
    bool Fail(const std::string& message);
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }

    // --- Loading ----------------------------------------------------------------------------------
    virtual void StartLoadResources(const std::string& group);
    // Loads the next record of the current group that is not loaded; false
    // at the end of the group or on failure (HadError tells which).
    virtual bool LoadNextResource();
    virtual bool LoadResources(const std::string& group);
    // How many LoadNextResource steps the group takes ("" counts every record).
    int GetNumResources(const std::string& group);
    virtual void ResourceLoadedHook(BaseRes* res);

    virtual bool DoLoadImage(ImageRes* res);
    virtual bool DoLoadFont(FontRes* res);
    virtual bool DoLoadSound(SoundRes* res);

    // --- Lookup -------------------------------------------------------------------------------------
    // None of the throwing lookups loads anything.
    virtual SharedImageRef GetImageThrow(const std::string& id);
    virtual int GetSoundThrow(const std::string& id);
    virtual Font* GetFontThrow(const std::string& id);
    // Loads the image when its record is not loaded; empty when it cannot.
    SharedImageRef GetImage(const std::string& id);
    // Null while the font is not loaded or the id is unknown.
    Font* GetFont(const std::string& id);

    // --- Unloading ----------------------------------------------------------------------------------
    // Unloads the records of the group (every record for ""); they stay
    // registered. Answers how many names left the loaded groups (0 or 1).
    virtual int DeleteResources(const std::string& group);
    virtual void DeleteMap(ResMap& resMap, const std::string& group);

    // --- State --------------------------------------------------------------------------------------
    std::set<std::string, StrILess> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    std::unique_ptr<XMLParser> mXMLParser; // only while a manifest is read
    std::string mError;
    bool mHasFailed = false;
    KorvoAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    ResGroupMap mResGroupMap;
    // The group being loaded and the loader's place in it.
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;
    // The group being read from a manifest. Kept apart from the group being
    // loaded, so reading a manifest between two load steps never leaves the
    // loader's place pointing into another list.
    ResList* mParseResGroupList = nullptr;

protected:
    bool DoParseResources();
    bool LoadAlphaImage(ImageRes* res, MemoryImage* image);
    bool LoadAlphaGridImage(ImageRes* res, MemoryImage* image);
    // Reads the Image attributes after the common ones.
    bool ReadImageAttributes(ImageRes* res);
    void ReadSoundAttributes(SoundRes* res);
    bool ReadFontAttributes(FontRes* res);
    // Registers a new record through ParseCommonResource; a redefinition,
    // when allowed, answers the record already registered instead.
    BaseRes* RegisterRecord(XMLElement* element, std::unique_ptr<BaseRes> res, ResMap& resMap);
};

} // namespace Korvo
