// The game application as the code below it sees it (GameServices), for the
// tests of the libraries under the application: it registers itself for its
// lifetime, holds the game mode, answers the open tip and keeps the failed
// saves, the files kept aside and the unreadable files it is told of.
#pragma once

#include "game/base/GameServices.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeGameServices : public GameServices {
public:
    FakeGameServices() : mPrevious(gGameServices) { gGameServices = this; }
    ~FakeGameServices() override { gGameServices = mPrevious; }
    FakeGameServices(const FakeGameServices&) = delete;
    FakeGameServices& operator=(const FakeGameServices&) = delete;

    GameMode GetGameMode() const override { return mMode; }
    void SetGameMode(GameMode mode) override { mMode = mode; }
    int GetOpenTipId() override { return mOpenTip; }
    void CloseTipWindow(bool keepYoungTip) override { mTipCloses.push_back(keepYoungTip); }
    void TellSaveFailed(const std::string& fileName, int error) override
    {
        mFailedSaves.push_back(fileName);
        mFailedSaveErrors.push_back(error);
    }
    struct KeptAside {
        std::string fileName;
        std::string keptPath;
        std::string lostKey;
        std::u16string lostDetail;
    };
    void TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                           const std::u16string& lostDetail) override
    {
        mKeptAside.push_back({fileName, keptPath, lostKey, lostDetail});
    }
    struct Unreadable {
        std::string fileName;
        int error;
        std::string heldKey;
    };
    void TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey) override
    {
        mUnreadable.push_back({fileName, error, heldKey});
    }
    // Set: the damaged files' notices wait for savefiles::NoticeSeen, as the
    // game's do; else a notice told counts as seen.
    bool ConfirmsFileNotices() const override { return mConfirmsNotices; }
    bool SwitchScreen(int code) override
    {
        mSwitches.push_back(code);
        return mSwitchAccepted;
    }

    void TellFinalScoreRow(int row) override { mFinalScoreRows.push_back(row); }

    // The name dialogs asked for (listener, flag), and the message boxes
    // asked, each answered from mAnswers in turn (no once they run out).
    void ShowNewUserDialog(Korvo::DialogListener* listener, int flag) override
    {
        mNameDialogs.emplace_back(listener, flag);
    }
    // mDuringMessageBox stands for what happens in the loop the box runs.
    bool ShowMessageBox(int kind) override
    {
        mMessageBoxes.push_back(kind);
        if (mDuringMessageBox)
            mDuringMessageBox();
        if (mAnswers.empty())
            return false;
        const bool answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    }

    std::vector<std::pair<Korvo::DialogListener*, int>> mNameDialogs;
    std::vector<int> mMessageBoxes;
    std::deque<bool> mAnswers;
    std::function<void()> mDuringMessageBox;

    GameMode mMode = GameMode::Adventure;
    int mOpenTip = kNoTip;
    std::vector<bool> mTipCloses;
    std::vector<std::string> mFailedSaves;
    std::vector<int> mFailedSaveErrors;
    std::vector<KeptAside> mKeptAside;
    std::vector<Unreadable> mUnreadable;
    bool mConfirmsNotices = false;
    std::vector<int> mSwitches;
    std::vector<int> mFinalScoreRows;
    bool mSwitchAccepted = true;

private:
    GameServices* mPrevious;
};

} // namespace testsupport
