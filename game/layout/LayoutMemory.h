// The layout of the memory mini-game: every tile lies face down; the player
// turns up one free tile, then a second; the second stays up for 50 ticks,
// after which a matching couple leaves the board and a wrong one turns face
// down again. The deal, the free rule, the pair list and undo are the usual
// layout's; faces match when equal, and any two special faces match.
#pragma once

#include "game/layout/Layout.h"

#include <memory>
#include <string>

class LayoutMemory_t : public Layout_t {
public:
    // How long the second tile turned up stays up before the couple is judged.
    static constexpr int kTurnBackTicks = 50;

    LayoutMemory_t();
    ~LayoutMemory_t() override;

    bool LoadLayout(const std::string& name) override;
    void Draw(Korvo::Graphics* g) override;
    void Update() override;
    // The tiles turned up wait to be judged: the layout changes when they are.
    bool IsStill() const override { return mTurnBackTicks == 0 && Layout_t::IsStill(); }
    bool MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    bool FacesMatch(int a, int b, bool areFaces) override;
    void RemoveSelectedPair() override;

    // The second tile turned up, -1 none.
    int mSecond = -1;
    // Ticks left before the two tiles up are judged; 0 = none pending.
    int mTurnBackTicks = 0;
    // The two tiles up can be removed.
    bool mMatched = false;

protected:
    // The two tiles up show their faces; every other tile its back.
    void DrawItemFace(Korvo::Graphics* g, LayoutCell& first, int alpha) override;

private:
    std::unique_ptr<Picture> mFaceDown;
};
