// Reads the input as a resource manifest. Whatever the file says, reading
// stays small and quick, answers exactly as its error flag says, and leaves
// every record registered once, in the map of its type and the list of its
// group, with a cell grid and animation that loading can use. Nothing is
// loaded: the manifest's paths name files of the machine.
#include "framework/resources/ResourceManager.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

using Korvo::ResourceManager;

ResourceManager::ResMap& MapOf(ResourceManager& manager, int type)
{
    if (type == ResourceManager::ResType_Image)
        return manager.mImageMap;
    if (type == ResourceManager::ResType_Sound)
        return manager.mSoundMap;
    Check(type == ResourceManager::ResType_Font);
    return manager.mFontMap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzzscratch::Folder folder("resources");
    const std::string path = folder / "resources.xml";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    ResourceManager manager(nullptr);
    // The last byte decides whether a redefinition replaces the record.
    manager.mAllowAlreadyDefinedResources = size > 0 && (data[size - 1] & 1) != 0;
    const bool ok = manager.ParseResourcesFile(path);
    fuzzscratch::Remove(path);

    Check(ok == !manager.HadError());
    Check(manager.HadError() == !manager.GetErrorText().empty());
    Check(manager.mXMLParser == nullptr);

    int listed = 0;
    for (auto& [group, list] : manager.mResGroupMap) {
        for (ResourceManager::BaseRes* res : list) {
            ++listed;
            auto it = MapOf(manager, res->mType).find(res->mId);
            Check(it != MapOf(manager, res->mType).end() && it->second.get() == res);
            Check(!Korvo::StrILess()(group, res->mResGroup) && !Korvo::StrILess()(res->mResGroup, group));
            Check(res->mFromProgram == (res->mPath == "!program"));
            if (res->mType != ResourceManager::ResType_Image)
                continue;
            const auto* image = static_cast<const ResourceManager::ImageRes*>(res);
            Check(image->mRows >= 1 && image->mRows <= ResourceManager::kMaxCellsPerSide);
            Check(image->mCols >= 1 && image->mCols <= ResourceManager::kMaxCellsPerSide);
            const Korvo::AnimInfo& anim = image->mAnimInfo;
            if (anim.mAnimType == Korvo::AnimNone)
                continue;
            Check(anim.mNumCels >= 1 && anim.mFrameDelay >= 1 && anim.mTotalAnimTime >= 1);
            Check(anim.mPerFrameDelay.empty() || anim.mPerFrameDelay.size() == std::size_t(anim.mNumCels));
        }
    }
    // A manifest registers no record outside a group.
    Check(listed == manager.GetNumResources(""));
    Check(manager.mDefaultPath.size() <= ResourceManager::kMaxDefaultLength + 1);
    Check(manager.mDefaultIdPrefix.size() <= ResourceManager::kMaxDefaultLength);

    // Nothing is loaded, so nothing unloads; the records stay.
    Check(manager.DeleteResources("") == 0);
    Check(manager.GetNumResources("") == listed);
    return 0;
}
