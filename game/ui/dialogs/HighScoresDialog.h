// The ten best scores: a screen of its own (from the main menu and the
// game-over screen) and a pop-up over the board at the end of a game. After
// a finished game (on the screen the game-over pages lead to, as on the
// pop-up) the row the new score took is marked by a bar and sparkles.
//
// The rows stand at fixed places: row i's name at (155, 246 + 40 i) and its
// score at (610, 246 + 40 i). "UI/HighScores.txt" gives the buttons (1 back,
// 2 reset), the point "CaptionPos" (the caption's y) and the point
// "ListColor" (its x the rows' packed colour).
#pragma once

#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/Picture.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <array>
#include <memory>
#include <string>

class IniParticleSystem;
class ScoreTable;

class HighScoresDialog : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 111;
    static constexpr int kRows = 10;
    // The back button switches to the main menu when the board opened the
    // pop-up (entry parameter 1), else back where it came from. A pop-up
    // with a back listener (the board's) tells it instead, as dialog 111
    // with the button's id.
    static constexpr int kBackButton = 1;
    static constexpr int kResetButton = 2;
    static constexpr int kResetQuestion = 4; // message box "ResetHighScores"

    struct RowPlace {
        Korvo::Point name;
        Korvo::Point score;
    };

    // highlightRow -1: the screen, without bar and sparkles.
    HighScoresDialog(ScoreTable& table, int highlightRow);
    ~HighScoresDialog() override;

    // The row's places.
    static RowPlace PlaceOf(int row);
    // Where the bar and the sparkles of a highlighted row stand.
    static Korvo::Point BarPlace(int row);
    // The row the bar and the sparkles mark from now on (-1, or a row
    // outside the table: none). The screen marks the row a finished game's
    // score took for the visit after the game-over pages; leaving the
    // screen drops the mark.
    void MarkRow(int row);

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;

    // The texts of a row as drawn: the name and the score with commas.
    std::u16string NameText(int row) const;
    std::u16string ScoreText(int row) const;

    UIDescription mUI;
    std::array<RowPlace, kRows> mRowPlaces{};
    Picture mBackground;
    Picture mCaption;
    Korvo::Color mListColor;
    int mHighlightRow = -1;
    // Who hears Back instead of a switch; the pop-up does not own it.
    Korvo::DialogListener* mBackListener = nullptr;
    AnimObject2 mUserBar;
    std::unique_ptr<IniParticleSystem> mParticles;

private:
    void DrawRows(Korvo::Graphics& g) const;

    ScoreTable& mTable;
    int mCaptionY = 0;
};
