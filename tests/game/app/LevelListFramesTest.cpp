// The level list in the real game, run headless on the 2D road: its six
// previews are drawn at every frame at a sub-pixel place, from samples made
// as the list or its page is built. The frame the player gets
// must be the one the previews drawn anew give, pixel for pixel: on the
// list's first frames, while it stands, after pages turned both ways (the
// previews drawn again from other layouts) and after the tileset changed.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/profile/ProfileManager.h"
#include "game/screens/MainScreen.h"
#include "game/screens/SimpleWidget.h"
#include "graphics/MemoryImage.h"
#include "graphics/RotateSampling.h"
#include "graphics/display/DDImageSurfaceXform.h"
#include "platform/files/Registry.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace levellistframestest {

namespace {

// Keeps the samples on or off for its life, and on again after it.
struct KeepSamples {
    explicit KeepSamples(bool keep) { Korvo::SurfaceXform::SetKeepRotatedSamples(keep); }
    ~KeepSamples() { Korvo::SurfaceXform::SetKeepRotatedSamples(true); }
};

class LevelListFrames : public TwoDRoadFrames {
protected:
    SimpleWidget_t& List() { return *c.mApp->Screen<ScreenRole::SimpleList>(); }

    // The frame on screen now, and the frame the list gives drawn whole with
    // every preview sampled anew; the pixels where they differ.
    size_t DifferenceFromFreshSamples(const std::string& moment)
    {
        const platform::HeadlessFrame shown = c.mEnv.mHost.LastFrame();
        platform::HeadlessFrame fresh;
        {
            KeepSamples off(false);
            const size_t presents = c.mEnv.mHost.PresentCount();
            c.mApp->mWidgetManager->MarkAllDirty();
            c.mApp->TestGameApp::DrawDirtyStuff();
            EXPECT_NE(c.mEnv.mHost.PresentCount(), presents) << moment;
            fresh = c.mEnv.mHost.LastFrame();
        }
        EXPECT_FALSE(shown.pixels.empty()) << moment;
        EXPECT_EQ(shown.pixels.size(), fresh.pixels.size()) << moment;
        if (shown.pixels.size() != fresh.pixels.size())
            return shown.pixels.size() + fresh.pixels.size();
        size_t differ = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i)
            differ += (shown.pixels[i] & 0xFFFFFFu) != (fresh.pixels[i] & 0xFFFFFFu);
        return differ;
    }

    // The previews the page shows (those of its open levels), and how many
    // of them are drawn from samples made ahead.
    int PreviewsShown()
    {
        int shown = 0;
        for (int i = 0; i <= List().mLastCard; ++i)
            shown += List().Card(i) != nullptr && List().Card(i)->mVisible && !List().Card(i)->mDisabled;
        return shown;
    }
    int PreviewsKept()
    {
        int kept = 0;
        for (int i = 0; i < PreviewsShown(); ++i) {
            const auto& preview = List().mPreviews[size_t(i)];
            kept += preview != nullptr && preview->mKeptSamples != nullptr &&
                    !preview->mKeptSamples->texels.empty();
        }
        return kept;
    }
};

TEST_F(LevelListFrames, TheFrameIsThePreviewsDrawnAnewThroughPagesAndTilesets)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_FALSE(c.mApp->Is3DAccelerated()) << "the 2D road draws the previews at sub-pixel places";
    player.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
    ASSERT_TRUE(player.WaitForScreen("list"));
    // Fourteen levels open: three pages, the last with two previews.
    ASSERT_EQ(c.mApp->GetGameMode(), GameMode::Simple);
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    ASSERT_NE(record, nullptr);
    record->levelRecords.clear();
    for (int level = 0; level < 14; ++level)
        record->levelRecords.push_back(LevelRecord{level, 1000 + level, 500 * level, false});
    List().Activate();
    ASSERT_EQ(List().mPageCount, 3);

    struct Moment {
        const char* name;
        int button; // pressed before, 0 for none
    };
    const Moment moments[] = {
        {"the list standing", 0},        {"the next page", SimpleWidget_t::kNextPage},
        {"the last page", SimpleWidget_t::kNextPage}, {"back to the first page", SimpleWidget_t::kNextPage},
        {"the page before, the last", SimpleWidget_t::kPrevPage}, {"the next tileset", SimpleWidget_t::kNextTileset},
        {"the tileset before", SimpleWidget_t::kPrevTileset}, {"the first page again", SimpleWidget_t::kNextPage},
    };
    for (const Moment& moment : moments) {
        if (moment.button != 0)
            List().ButtonDepress(moment.button);
        // The samples are ready before the page's first frame, and that
        // frame already draws from them. A still list draws no pixel: each
        // frame here is a whole redraw.
        EXPECT_EQ(PreviewsKept(), PreviewsShown()) << moment.name << ", before its first frame";
        c.mApp->mWidgetManager->MarkAllDirty();
        c.NextFrame();
        EXPECT_EQ(DifferenceFromFreshSamples(std::string(moment.name) + ", first frame"), 0u) << moment.name;
        for (int frame = 0; frame < 4; ++frame) {
            c.mApp->mWidgetManager->MarkAllDirty();
            c.NextFrame();
        }
        EXPECT_GT(PreviewsShown(), 0) << moment.name;
        EXPECT_EQ(PreviewsKept(), PreviewsShown()) << moment.name;
        EXPECT_EQ(DifferenceFromFreshSamples(moment.name), 0u) << moment.name;
        // And from the kept samples again after the whole redraw.
        for (int frame = 0; frame < 2; ++frame) {
            c.mApp->mWidgetManager->MarkAllDirty();
            c.NextFrame();
        }
        EXPECT_EQ(DifferenceFromFreshSamples(std::string(moment.name) + ", later"), 0u) << moment.name;
    }
}

} // namespace

} // namespace levellistframestest
