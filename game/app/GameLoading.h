// What the loading thread does, in order, behind the logos and the title:
// first the title's groups ("Init", the tilesets, "TitleScreen", the
// layouts' graphics and so the bar's total, the data folder, the players,
// the scores, the player's tileset and the music lists), handed to the main
// thread through the gate; then the groups counted on the title's bar
// ("Game", "Vostrel", the sprite images), the sprites' and jewels' images,
// the rooms, every screen, the clothes' images and the sounds of a sound
// library opened behind the logos.
#pragma once

#include "game/app/TitleGroupsGate.h"

#include <string>

namespace Korvo {
class ResourceManager;
}

// What the loading sequence asks of the application; each is called on the
// loading thread.
class LoadingHost {
public:
    virtual ~LoadingHost() = default;

    // One line of the start-up record.
    virtual void Record(const std::string& step) = 0;
    virtual Korvo::ResourceManager& Resources() = 0;
    // The application shut down, or the main thread gave up the run.
    virtual bool Stopping() const = 0;
    // The title's bar: its total, and one more step done.
    virtual void SetTaskTotal(int tasks) = 0;
    virtual void CountTask() = 0;
    // Where the players' and scores' files live.
    virtual std::string DataFolder() = 0;
    // The application's own steps, which a test may hold or replace.
    virtual void InitLayoutGraphics() = 0;
    virtual void CreateScreens() = 0;
    // A counted group failed: the run ends with the resource error.
    virtual void FailLoading() = 0;
    // Reads every sound of a library opened behind the logos; false when
    // none was opened then.
    virtual bool KeepEarlySounds() = 0;
};

class GameLoading {
public:
    explicit GameLoading(LoadingHost& host) : mHost(host) {}

    // The title's groups, and the gate told whether they are there. True
    // when loading goes on with the counted groups.
    bool LoadTitleGroups();
    // The groups counted on the title's bar and everything made from them.
    void LoadCountedGroups();

    TitleGroupsGate& TitleGroups() { return mTitleGroups; }

private:
    bool LoadTitleGroupsOnly();
    // Loads a group one resource at a time, counting each; false when the
    // application stopped meanwhile or the manager failed.
    bool LoadGroupCounted(Korvo::ResourceManager& manager, const std::string& group);
    // The last steps, from the images loaded to the sounds kept.
    void MakeFromGroups();

    LoadingHost& mHost;
    TitleGroupsGate mTitleGroups;
};
