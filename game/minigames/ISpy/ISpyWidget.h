// The hidden-object game: one room full screen, the names of the items to
// find on a panel below it, a click on an item finds it (its name is struck
// through and its picture flies off), hints on request, and once the last
// flight has ended a pop-up says the room is clear; closing it ends the game.
//
// "ui/ISpy.txt" gives the points HintXY (the hint strip), ListBoxXY (the name
// grid's top-left), PlashkaXY (the panel's top-left), ListColor (the names'
// colour, 0xAARRGGBB; below 0x1000000 opaque) and TimerXY (unused), and
// HintTipXY, where the hint tip points (the board's Hint button), with
// HintTipArrow (its arrow's distance from the tip's side in X, its length
// in Y), and FirstTipXY, where the first tip points (the names' box, from
// above).
#pragma once

#include "game/effects/ObjectsManager.h"
#include "game/effects/Picture.h"
#include "game/minigames/ISpy/EffectHint.h"
#include "game/minigames/ISpy/EffectRemoveItem.h"
#include "game/minigames/ISpy/HintStrip.h"
#include "game/minigames/ISpy/ItemNameList.h"
#include "game/minigames/ISpy/Room.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/ui/UIDescription.h"

#include <memory>
#include <vector>

class ISpyWidget : public MiniGameDialog,
                   public RoomListener,
                   public EffectRemoveItemListener,
                   public HintPlaceListener {
public:
    static constexpr const char* kUiFile = "ui/ISpy.txt";
    static constexpr const char* kPanelPicture = "images/minigames/ispy1/ispypanel";
    static constexpr int kRows = 2;
    static constexpr int kColumns = 6;
    static constexpr int kListWidth = 870;
    static constexpr int kListHeight = 90;
    static constexpr int kTipISpy = 11;
    static constexpr int kTipISpyHint = 12;
    static constexpr int kFirstTipTicks = 1000;
    static constexpr int kHintTipTicks = 3000;
    static constexpr int kKeyF5 = 116;

    ISpyWidget();
    ~ISpyWidget() override;

    // MiniGame: Start and Stop land on Activate and Deactivate.
    void Activate() override;
    void Deactivate() override;
    void Skip() override;
    void Hint() override { ShowHint(); }
    // The host's press and release land on the widget's own, whichever way
    // the base forwards them.
    void MouseDown(int x, int y, int clickCount) override { MouseDownCount(x, y, clickCount); }
    void MouseUp(int x, int y, int clickCount) override { MouseUpCount(x, y, clickCount); }

    void Update() override;
    bool Moving() const override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void KeyUp(int key) override;

    void OnItemFound(Item_t* item, int value) override;
    void OnClickMissed() override {}
    void OnRemoveItemDone() override;
    void OnHintRequested() override { ShowHint(); }
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void ButtonDepress(int id) override;

    // A hint on a random item still to be found; nothing when none is left.
    void ShowHint();
    // The room of the room list becomes the one played, from its start.
    void Deal();

    int state = 0;
    Picture panel;
    std::unique_ptr<UIDescription> ui;
    Room* room = nullptr;
    int listX = 0, listY = 0;
    int listW = 0, listH = 0;
    int hintTipX = 0, hintTipY = 0;
    TipArrow hintTipArrow;
    int firstTipX = 0, firstTipY = 0;
    ObjectsManager effects;
    std::unique_ptr<EffectHint> hint;
    HintStrip hintStrip;
    ItemNameList names;
    bool roomCleared = false;
    int ticks = 0;
    int hintTipTicks = 0;
    bool hintTipShown = false;

    // A room's tip: where the room's layout puts it (x, y, its arrow), or,
    // where that would hide an item still to be found or a name, without
    // its arrow in the nearest place over the room that hides none.
    void ShowRoomTip(int id, int x, int y, const TipArrow& arrow);
    // What a room's tip leaves in sight: the items still to be found and
    // the names.
    std::vector<TipWidget::Keep> TipKept() const;
    // The room a tip leaves about an item.
    static constexpr int kTipItemMargin = 4;

private:
    int HintAllowance() const;
};
