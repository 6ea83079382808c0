/*
 * Passes each notice about the player's files along two routes. The line on standard error is
 * written first and unconditionally; then, if OnScreen() holds, the same facts go to one
 * PlayerNotices object, which the first such notice creates. SetCanShow and Pending consult that
 * object without ever creating it.
 */
#include "game/app/AppNotices.h"

#include "game/ui/dialogs/PlayerNotices.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <cstring>
#include <utility>

AppNotices::AppNotices(std::function<bool()> screensLive) : mScreensLive(std::move(screensLive)) {}

// Defined here because unique_ptr can delete a PlayerNotices only where that type is complete.
AppNotices::~AppNotices() = default;

// The error goes through strerror, so it has to be an errno value.
void AppNotices::TellSaveFailed(const std::string& fileName, int error)
{
    std::fprintf(stderr, "Could not save %s (%s); the file keeps what it held before.\n",
                 platform::DiskPath(fileName, true).c_str(), std::strerror(error));
    if (OnScreen())
        Boxes().TellSaveFailed(fileName, error);
}

void AppNotices::TellFileKeptAside(const std::string& fileName, const std::string& keptPath,
                                   const std::string& lostKey, const std::u16string& lostDetail)
{
    if (keptPath.empty())
        std::fprintf(stderr, "%s is damaged and could not be copied aside; it is not written over.\n",
                     platform::DiskPath(fileName, true).c_str());
    else
        std::fprintf(stderr, "%s is damaged; its bytes are kept in %s.\n", platform::DiskPath(fileName, true).c_str(),
                     keptPath.c_str());
    if (OnScreen())
        Boxes().TellFileKeptAside(fileName, keptPath, lostKey, lostDetail);
}

void AppNotices::TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey)
{
    std::fprintf(stderr, "%s cannot be read (%s); it is not written over.\n",
                 platform::DiskPath(fileName, true).c_str(), std::strerror(error));
    if (OnScreen())
        Boxes().TellFileUnreadable(fileName, error, heldKey);
}

void AppNotices::SetCanShow(bool canShow)
{
    // Before the first box exists the value is dropped, not remembered, so callers must repeat it
    // every update instead of passing it once.
    if (mBoxes != nullptr)
        mBoxes->SetCanShow(canShow);
}

bool AppNotices::Pending() const { return mBoxes != nullptr && mBoxes->Pending(); }

PlayerNotices& AppNotices::Boxes()
{
    if (mBoxes == nullptr)
        mBoxes = std::make_unique<PlayerNotices>(false);
    return *mBoxes;
}
