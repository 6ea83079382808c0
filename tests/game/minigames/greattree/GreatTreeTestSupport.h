// The great-tree game over a private folder: its UI file and animations
// written small, trajectories made in the test, a scripted random source,
// and a listener that counts the game's reports.
#pragma once

#include "game/effects/PathAnimObject.h"
#include "game/effects/Trajectory.h"
#include "game/minigames/greattree/GreatWidget.h"
#include "game/minigames/MiniGame.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <deque>
#include <memory>
#include <string>

namespace greattest {

// Jars at the bottom corners; each spot is its jar (96 x 128).
constexpr int kBlueSpotX = 100, kBlueSpotY = 560;
constexpr int kYellowSpotX = 820, kYellowSpotY = 560;
constexpr int kSpotW = 96, kSpotH = 128;

struct CountingListener : MiniGameListener {
    void OnMiniGameFinished() override { ++finished; }
    void OnMiniGameWon() override { ++won; }
    int finished = 0;
    int won = 0;
};

// RandInt answers from the script, then from a fixed sequence, taken
// modulo the range; Rand follows the sequence, RandFloat answers 0.
struct ScriptedRandom : GreatTreeRandom {
    int RandInt(int range) override
    {
        int v = Rand();
        if (!script.empty()) {
            v = script.front();
            script.pop_front();
        }
        return range > 0 ? v % range : 0;
    }
    int Rand() override
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 1) & 0x7FFFFFFF);
    }
    float RandFloat(float) override { return 0.0f; }
    std::deque<int> script;
    unsigned state = 7;
};

struct GreatTreeFixture : uitest::RunningApp {
    GreatTreeFixture()
    {
        Write("ui/GreatTree.txt", "[Main]\nID=6\n[BankaProgOff]\nType=Point\nX=12\nY=26\n"
                                  "[BankaBlue]\nType=Point\nX=100\nY=560\n[BankaBlueSpot]\nType=Point\nX=100\nY=560\n"
                                  "[BankaYellow]\nType=Point\nX=820\nY=560\n[BankaYellowSpot]\nType=Point\nX=820\nY=560\n"
                                  "[BankaSpotSize]\nType=Point\nX=96\nY=128\n");
        // Cells of 32 x 32: a pollen or insect touches what lies within 16
        // pixels of its centre.
        Write("data/pollen.anim", "[Main]\nSprite=S\nFrames=0\nFrameDelay=10\n[S]\nRects=0,0,32,32\nColCount=2\nRowCount=1\n");
        Write("data/Insect1.anim", "[Main]\nSprite=S\nFrames=0\nFrameDelay=10\n[S]\nRects=0,0,32,32\nColCount=1\nRowCount=1\n");
    }

    // Straight paths across the screen: pollen from left to right at
    // heights 100, 140, ..., insects from right to left slanting through
    // the pollen.
    void AddScreenPaths(int pollenPaths = 20, int insectPaths = 5)
    {
        for (int i = 0; i < pollenPaths; ++i)
            Add("Pollen" + std::to_string(i), TrajectorySet::MakeLine(-40, 100 + 40 * i, 1064, 100 + 40 * i));
        for (int i = 0; i < insectPaths; ++i)
            Add("Insect1_" + std::to_string(i), TrajectorySet::MakeLine(1064, 100 + 100 * i, -40, 600 - 100 * i));
    }
    void Add(const std::string& name, std::unique_ptr<Trajectory> path)
    {
        path->name = name;
        paths.Add(std::move(path));
    }

    std::unique_ptr<GreatWidget> MakeGame()
    {
        auto game = std::make_unique<GreatWidget>(&paths, &random);
        game->listener = &listener;
        game->Activate();
        return game;
    }

    // A pollen of that colour hovering at (x, y): its path is two pixels
    // long and takes 2000 updates.
    void PlacePollen(GreatWidget& game, int colour, int x, int y)
    {
        game.pollen.push_back(GreatWidget::FlyingPollen{Hovering("data/pollen.anim", x, y), colour});
    }
    void PlaceInsect(GreatWidget& game, int x, int y) { game.insects.push_back(Hovering("data/Insect1.anim", x, y)); }

    std::unique_ptr<PathAnimObject> Hovering(const char* file, int x, int y)
    {
        Trajectory* path = still.Add(TrajectorySet::MakeLine(x, y, x + 2, y));
        auto anim = std::make_unique<PathAnimObject>(0, 0, 0.05f * path->totalLength, path, false, false);
        anim->LoadFromFile(file);
        anim->Restart();
        return anim;
    }

    // Fills the chain with n pollen of one colour, picked up where they
    // hover at (x, y).
    void Gather(GreatWidget& game, int colour, int n, int x = 400, int y = 300)
    {
        game.MouseMove(x, y);
        for (int i = 0; i < n; ++i) {
            PlacePollen(game, colour, x, y);
            game.Update();
        }
    }

    testsupport::FakeGameServices services;
    TrajectorySet paths;
    TrajectorySet still;
    ScriptedRandom random;
    CountingListener listener;
};

} // namespace greattest
