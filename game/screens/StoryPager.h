// What the story screens (the comic, the game-over pages, the history) need
// of the paged story pop-up: pages of pictures and text items typed one at a
// time into a speech bubble, and a listener that hears each item start and
// end and the whole story end. The screens get their pager from a factory,
// so their tests drive them with a fake one.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Korvo {
class Graphics;
}

class StoryListener {
public:
    virtual ~StoryListener() = default;
    // Item indexes count from 0 on every page.
    virtual void OnElementStarted(int) {}
    virtual void OnElementDone(int) {}
    virtual void OnAllElementsShown() {}
};

class StoryPager {
public:
    virtual ~StoryPager() = default;
    // Replaces everything with the file's pages and starts at the first.
    virtual void Load(const std::string& fileName, StoryListener* listener) = 0;
    virtual void Update() = 0;
    virtual void Draw(Korvo::Graphics* g) = 0;
    // The player's click: the whole text at once, or, when it is already
    // whole, the end of its hold time.
    virtual void SkipText() = 0;
    // The last item of the page has had its time, or the story is over.
    virtual bool IsPageDone() const = 0;
    // The next page; false when there is none (the story is over then).
    virtual bool NextPage() = 0;
    virtual int CurrentPage() const = 0;
    virtual int PageCount() const = 0;
};

using StoryPagerFactory = std::function<std::unique_ptr<StoryPager>()>;

// The game's own pager.
std::unique_ptr<StoryPager> MakeStoryPager();

// Whether the page shown is before the last one; an empty story counts as
// before (the page and the count compare as unsigned numbers).
bool IsBeforeLastPage(const StoryPager& pager);
