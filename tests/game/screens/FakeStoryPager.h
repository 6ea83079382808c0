// A pager the story screens' tests drive by hand: a number of pages, whether
// the current page is done, and what the screen asked of it.
#pragma once

#include "game/screens/StoryPager.h"

#include <memory>
#include <string>
#include <vector>

namespace storytest {

struct PagerLog {
    std::vector<std::string> loaded;
    int skips = 0;
    int nextPages = 0;
    int updates = 0;
    int draws = 0;
    StoryListener* listener = nullptr;
};

class FakeStoryPager : public StoryPager {
public:
    FakeStoryPager(PagerLog& log, int pages) : mLog(log), mPages(pages) {}

    void Load(const std::string& fileName, StoryListener* listener) override
    {
        mLog.loaded.push_back(fileName);
        mLog.listener = listener;
    }
    void Update() override { ++mLog.updates; }
    void Draw(Korvo::Graphics*) override { ++mLog.draws; }
    void SkipText() override
    {
        ++mLog.skips;
        mPageDone = true; // one click finishes the page's text
    }
    bool IsPageDone() const override { return mPageDone || mPage >= mPages; }
    bool NextPage() override
    {
        ++mLog.nextPages;
        if (mPage < mPages)
            ++mPage;
        mPageDone = false;
        return mPage < mPages;
    }
    int CurrentPage() const override { return mPage; }
    int PageCount() const override { return mPages; }

private:
    PagerLog& mLog;
    int mPages;
    int mPage = 0;
    bool mPageDone = false;
};

inline StoryPagerFactory FakePagers(PagerLog& log, int pages)
{
    return [&log, pages] { return std::make_unique<FakeStoryPager>(log, pages); };
}

} // namespace storytest
