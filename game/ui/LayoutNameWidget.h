// The pop-up that names the level at its start: it flies in, shows the
// stage and level numbers, the level's name and its game type (text and
// picture) for a while, and flies out by itself; its dialog listener then
// hears its id (444 in "ui/LevelName.txt").
#pragma once

#include "game/effects/Picture.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/NumberLabelWidget.h"

#include <string>

class LayoutNameWidget : public FlyMessage, public NumberLabelListener {
public:
    explicit LayoutNameWidget(const std::string& uiFileName);

    // Game types 0 to 2: the type's cel of IMAGE_GAMETYPE and its text in
    // "GameTypeLbl"; any other value changes nothing.
    void SetGameType(int gameType);
    // The label of that element's text; nothing when the file has none.
    void SetLabel(const std::string& element, const std::u16string& text);
    // How many updates it stays once it has flown in.
    void SetStayTime(int updates) { mLimit = updates; }

    // The pop-up, then the game-type picture over it.
    void Draw(Korvo::Graphics* g) override;
    void OnNumberReached(NumberLabelWidget*) override {}

    Picture mPicture;
    int mGameType = -1;
};
