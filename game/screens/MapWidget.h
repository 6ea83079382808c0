// The adventure's stage map: a landscape two screens wide that scrolls
// sideways, the current stage's road with the heroine standing on it at the
// player's progress, the portraits of the characters met so far, clouds
// drifting over, water and smoke, and a fixed frame. Back (button 1) leads
// to the main menu, Play (button 2) toward the board; buttons 3 and 4 scroll
// while held, and the pointer drags the view.
//
// The map shows what its data holds and skips the rest: a stage list with
// fewer stages than the character catalog has records, a stage whose
// character has no record, and a stage without a road in "data/road.tr"
// give no portrait, or no heroine, rather than a read of what is not there.
#pragma once

#include "game/effects/AnimObject2.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/Picture.h"
#include "game/effects/Tiarel.h"
#include "game/effects/Trajectory.h"
#include "game/screens/MapScroller.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"

#include <array>
#include <memory>
#include <vector>

class MapWidget_t : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 1;
    // Buttons of "ui/map.txt".
    static constexpr int kBack = 1;
    static constexpr int kPlay = 2;
    static constexpr int kScrollLeft = 3;
    static constexpr int kScrollRight = 4;
    // Virtual-key code of the letter S: a developer's step along the road.
    static constexpr int kStepKey = 83;

    // Reads "ui/map.txt", the roads, the heroine and cloud animations, the
    // map's pictures and a portrait for each stage of the adventure.
    MapWidget_t();
    ~MapWidget_t() override;
    MapWidget_t(const MapWidget_t&) = delete;
    MapWidget_t& operator=(const MapWidget_t&) = delete;

    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void KeyUp(int key) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    // From the current progress record: clouds, labels, the heroine on her
    // road, the view on her, the portraits.
    void Activate() override;
    void Deactivate() override {}

    void ButtonDepress(int id) override;
    void ButtonDownTick(int id) override;
    void ButtonMouseEnter(int id) override;

    // Moves the view at once so that the heroine shows (MapRules).
    void CentreOnHeroine();
    void SpawnCloud();

    // The heroine stands on a road (her stage has one).
    bool HeroineOnRoad() const { return mHeroineOnRoad; }

    struct Cloud {
        std::unique_ptr<Trajectory> path;
        std::unique_ptr<PathAnimObject> anim;
    };

    UIDescription mUI;
    TrajectorySet mRoads;
    std::unique_ptr<Tiarel> mHeroine;
    bool mHeroineOnRoad = false;
    AnimObject2 mCloudTemplate;
    std::vector<Cloud> mClouds;
    int mCloudX1 = 0, mCloudY1 = 0, mCloudX2 = 0, mCloudY2 = 0;
    MapScroller mScroller;
    // One per stage of the adventure that the catalog also has a record for
    // (below the record count); visible as the player's progress says.
    std::vector<Picture> mPortraits;
    Picture mFrame;
    int mSavedTileset = -1;
    int mHoldCount = 0;
    int mLastX = 0;
    int mLastY = 0;

private:
    // What decides a drifting layer's pixels: its offsets' whole parts,
    // whether each is whole, and its frame.
    using DriftKey = std::array<float, 5>;

    // Marks for the next draw only the areas that change: the heroine's,
    // each cloud's where it was and where it is, and a drifting layer's
    // band when it moved by a pixel; the whole map when the view, the
    // heroine's place or the portraits may have changed.
    void MarkMovingAreas();
    void ClearClouds();
    void RestoreTileset() const;
    void PlaceHeroine();

    // The state the last marking saw; mMarkWhole asks the next for the
    // whole map.
    bool mMarkWhole = true;
    float mMarkedScroll = 0.0f;
    float mMarkedHeroineX = 0.0f;
    float mMarkedHeroineY = 0.0f;
    std::array<DriftKey, 3> mMarkedDrift{};
    std::vector<Korvo::Rect> mMarkedMovers;
};

// The logical screen's width (the application's; 1024 without one).
int LogicalScreenWidth();
