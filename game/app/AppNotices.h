// What the application tells about the player's files when one could not be
// saved, is damaged or cannot be read: a line on standard error always, and
// a box for the player (game/ui/dialogs/PlayerNotices.h) while there is a
// screen to show it on: not before the widgets are made, not once the game
// shuts down, and not for the saves at the exit.
#pragma once

#include <functional>
#include <memory>
#include <string>

class PlayerNotices;

class AppNotices {
public:
    // screensLive: whether the application still has screens to show a box.
    explicit AppNotices(std::function<bool()> screensLive);
    ~AppNotices();
    AppNotices(const AppNotices&) = delete;
    AppNotices& operator=(const AppNotices&) = delete;

    void TellSaveFailed(const std::string& fileName, int error);
    void TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                           const std::u16string& lostDetail);
    void TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey);

    // Once per update: whether a box may show now. Held until the first
    // screen after the title is in place, and while screens change: the
    // screen that joins the tree would cover the box.
    void SetCanShow(bool canShow);
    // A box shows or waits to be shown.
    bool Pending() const;

    // The exit's saves are told on standard error alone: there is no screen
    // left to tell them on.
    void SetExiting(bool exiting) { mExiting = exiting; }

private:
    // The boxes, made with the first notice.
    PlayerNotices& Boxes();
    bool OnScreen() const { return !mExiting && mScreensLive(); }

    std::function<bool()> mScreensLive;
    std::unique_ptr<PlayerNotices> mBoxes;
    bool mExiting = false;
};
