#include "game/minigames/ISpy/ISpyWidget.h"

#include "core/IniFile.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/effects/EffectsApp.h"
#include "game/minigames/ISpy/EffectRemoveItem.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/RoomClearMessage.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <vector>

namespace {

Korvo::Color ListColorOf(const Korvo::Point* point)
{
    const uint32_t word = point != nullptr ? static_cast<uint32_t>(point->mX) : 0u;
    const uint32_t argb = word < 0x1000000u ? (word | 0xFF000000u) : word;
    return Korvo::Color(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                        static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

} // namespace

ISpyWidget::ISpyWidget() : MiniGameDialog(1), ui(std::make_unique<UIDescription>())
{
    effects.mOwning = true;
    ui->Load(kUiFile, this);
    const Korvo::Point* hintXY = ui->GetPoint("HintXY");
    hintStrip.Build(this, hintXY != nullptr ? hintXY->mX : 0, hintXY != nullptr ? hintXY->mY : 0);
    if (const Korvo::Point* list = ui->GetPoint("ListBoxXY")) {
        listX = list->mX;
        listY = list->mY;
    }
    if (const Korvo::Point* plashka = ui->GetPoint("PlashkaXY")) {
        panel.x = static_cast<float>(plashka->mX);
        panel.y = static_cast<float>(plashka->mY);
    }
    names.color = ListColorOf(ui->GetPoint("ListColor"));
    if (const Korvo::Point* tip = ui->GetPoint("HintTipXY")) {
        hintTipX = tip->mX;
        hintTipY = tip->mY;
    }
    // The Hint button lies under the names: the hint tip stands above the
    // panel and its arrow (this far from the tip's side, this long) reaches
    // down to the button past the end of the names' box, where none is
    // listed.
    if (const Korvo::Point* arrow = ui->GetPoint("HintTipArrow")) {
        hintTipArrow.offset = arrow->mX;
        hintTipArrow.length = arrow->mY;
    }
    // Without its own point the first tip points at the names' box from
    // above, where it hides none of them.
    firstTipX = listX + 200;
    firstTipY = listY;
    if (const Korvo::Point* tip = ui->GetPoint("FirstTipXY")) {
        firstTipX = tip->mX;
        firstTipY = tip->mY;
    }
    drawsFullScreen = 1;
    const int width = Korvo::gKorvoAppBase != nullptr ? Korvo::gKorvoAppBase->mWidth : 1024;
    const int height = Korvo::gKorvoAppBase != nullptr ? Korvo::gKorvoAppBase->mHeight : 768;
    Resize(0, 0, width, height);
}

ISpyWidget::~ISpyWidget()
{
    effects.DetachListeners();
    effects.Clear();
    if (room != nullptr && room->listener == this)
        room->listener = nullptr;
}

void ISpyWidget::Activate()
{
    // A found item's flight, the hint's ring and the cleared room's pop-up
    // start in the middle of play: what they read is read now, behind the
    // board's cover.
    IniFile_t::KeepFile(EffectRemoveItem::kAnimFile);
    IniFile_t::KeepFile(EffectHint::kAnimFile);
    IniFile_t::KeepFile(RoomClearMessage::kUiFile);
    effects::KeepImagesNamedIn(RoomClearMessage::kUiFile);
    panel.Load(kPanelPicture);
    listW = kListWidth;
    listH = kListHeight;
    Deal();
    hint.reset();
}

void ISpyWidget::Deactivate()
{
    panel.ReleaseImage();
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
    hint.reset();
}

int ISpyWidget::HintAllowance() const
{
    const ProgressRecord* progress = ProfileManager::Instance().GetProgress();
    return progress != nullptr ? progress->hintAllowance : ProgressRecord().hintAllowance;
}

void ISpyWidget::Deal()
{
    room = gRoomList.Current();
    if (room != nullptr)
        room->listener = this;
    state = 1;
    effects.DetachListeners();
    effects.Clear();
    hintStrip.Reset(HintAllowance(), room != nullptr && room->CountRemaining() > 0);
    roomCleared = false;
    std::vector<std::string> active;
    if (room != nullptr)
        room->CollectActiveNames(active);
    names.Layout(active, listX, listY, listW, listH, kRows, kColumns);
}

void ISpyWidget::Skip()
{
    // The host has set the skipped flag; the game ends at once, the room's
    // found items as they are.
    if (listener != nullptr)
        listener->OnMiniGameFinished();
}

void ISpyWidget::Update()
{
    if (state == 1) {
        if (room != nullptr)
            room->Update();
        names.Update();
    }
    effects.Update();
    if (hint != nullptr) {
        hint->Update();
        if (hint->IsFinished())
            hint.reset();
    }
    if (++ticks == kFirstTipTicks)
        ShowRoomTip(kTipISpy, firstTipX, firstTipY, TipArrow());
    ++hintTipTicks;
    if (hintTipTicks > kHintTipTicks && !hintTipShown && ProfileManager::Instance().IsTipSeen(kTipISpy) &&
        ProfileManager::Instance().GetProgress() != nullptr) {
        hintTipShown = true;
        ShowRoomTip(kTipISpyHint, hintTipX, hintTipY, hintTipArrow);
    }
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

// The room stands still while the player looks: a found item leaving, a
// hint and a name being struck out move.
bool ISpyWidget::Moving() const
{
    if (!effects.IsEmpty() || hint != nullptr)
        return true;
    return std::any_of(names.cells.begin(), names.cells.end(),
                       [](const ItemNameList::Cell& cell) { return cell.strikeState == ItemNameList::kStriking; });
}

std::vector<TipWidget::Keep> ISpyWidget::TipKept() const
{
    std::vector<TipWidget::Keep> keep;
    // The items still to be found, with a little room about them.
    if (room != nullptr)
        for (const auto& item : room->items)
            if (item->IsActive() && !item->found && item->GetImage() != nullptr) {
                const Korvo::Rect& r = item->hitRect;
                keep.push_back({Korvo::Rect(r.mX - kTipItemMargin, r.mY - kTipItemMargin, r.mWidth + 2 * kTipItemMargin,
                                            r.mHeight + 2 * kTipItemMargin)});
            }
    // The names' letters.
    for (const ItemNameList::Cell& cell : names.cells)
        if (!cell.text.empty() && cell.font != nullptr)
            keep.push_back({Korvo::Rect(cell.textX - 1, cell.textY - cell.font->GetAscent() - 1,
                                        cell.font->StringWidth(cell.text) + 2, cell.font->GetHeight() + 2)});
    return keep;
}

void ISpyWidget::ShowRoomTip(int id, int x, int y, const TipArrow& arrow)
{
    TipWidget* tip = MakeTip(this, id, false);
    if (tip == nullptr)
        return;
    const bool sound = tip->mPlaySound;
    tip->mPlaySound = false;
    tip->mArrowOffset = arrow.offset;
    tip->mArrowLength = arrow.length;
    tip->PlaceNear(x, y);
    // Where the room's layout puts the tip it may hide what the player is
    // looking for (which items those are depends on the set of the game):
    // then it slides along its arrow, or stands further off on a longer one,
    // still pointing where it did; where no such place hides none of them,
    // it stands without its arrow over the room, above the panel, in the
    // nearest place that does.
    const std::vector<TipWidget::Keep> keep = TipKept();
    if (tip->Covers(keep) > 0 && !tip->PlaceNearClear(x, y, keep)) {
        const int panelTop = panel.GetImage() != nullptr ? static_cast<int>(panel.y) : mHeight;
        tip->PlaceClear(Korvo::Rect(0, 0, mWidth, panelTop), Korvo::Point(x, y), keep);
    }
    tip->mPlaySound = sound;
    if (sound)
        gamesound::PlayByName("tipwindow");
    OpenTip(tip);
}

void ISpyWidget::UpdateF(float step)
{
    if (state == 1 && room != nullptr)
        room->UpdateF(step);
    effects.UpdateF(step);
    if (hint != nullptr)
        hint->UpdateF(step);
}

void ISpyWidget::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    if (state == 1) {
        if (room != nullptr)
            room->Draw(*g);
        hintStrip.Draw(*g);
        panel.Draw(*g, 255.0f);
        names.Draw(*g);
    }
    effects.Draw(g);
    if (hint != nullptr)
        hint->Draw(g);
}

void ISpyWidget::MouseMove(int x, int y)
{
    if (state != 1)
        return;
    if (room != nullptr)
        room->MouseMove(x, y);
    hintStrip.MouseMove(x, y);
}

void ISpyWidget::MouseDownCount(int x, int y, int clickCount)
{
    if (state != 1 || clickCount != 1)
        return;
    hint.reset();
    if (room != nullptr)
        room->Click(x, y);
}

void ISpyWidget::MouseUpCount(int x, int y, int clickCount)
{
    if (state != 1 || clickCount != 1)
        return;
    if (room != nullptr)
        room->MouseUp(x, y);
    hintStrip.MouseUp(x, y);
}

void ISpyWidget::MouseDrag(int x, int y)
{
    if (state == 1 && room != nullptr)
        room->MouseDrag(x, y);
}

void ISpyWidget::KeyUp(int key)
{
    MiniGameDialog::KeyUp(key);
    if (key != kKeyF5 || room == nullptr)
        return;
    room->ClearFound();
    Deal();
}

void ISpyWidget::OnItemFound(Item_t* item, int)
{
    if (item == nullptr)
        return;
    gamesound::PlayByName("ispyright", true);
    const int endX = room != nullptr && room->info != nullptr ? room->info->endX : 512;
    const int endY = room != nullptr && room->info != nullptr ? room->info->endY : 384;
    effects.Add(new EffectRemoveItem(*item, endX, endY, this), 0);
    names.SetFound(item->name);
    if (ProfileManager::Instance().GetCurrentUser() != nullptr)
        ProfileManager::Instance().SaveCurrentUser();
}

void ISpyWidget::OnRemoveItemDone()
{
    if (room == nullptr || room->CountRemaining() != 0 || roomCleared)
        return;
    roomCleared = true;
    if (Korvo::gKorvoAppBase == nullptr)
        return;
    auto* message = new RoomClearMessage();
    message->mDialogListener = this;
    Korvo::gKorvoAppBase->AddDialog(RoomClearMessage::kDialogId, message);
    // With the keys, so that Escape or Enter closes it (and the board's
    // Escape does not open its menu over it).
    if (Korvo::gKorvoAppBase->mWidgetManager != nullptr)
        Korvo::gKorvoAppBase->mWidgetManager->SetFocus(message);
}

void ISpyWidget::ShowHint()
{
    if (room == nullptr)
        return;
    Item_t* item = room->PickHintItem();
    if (item == nullptr)
        return;
    hint = std::make_unique<EffectHint>(*item);
}

void ISpyWidget::ButtonDepress(int id)
{
    if (id == 1)
        ShowHint();
}

void ISpyWidget::DialogButtonDepress(int dialogId, int)
{
    if (dialogId == RoomClearMessage::kDialogId) {
        if (Korvo::gKorvoAppBase != nullptr)
            Korvo::gKorvoAppBase->KillDialog(RoomClearMessage::kDialogId);
        if (listener != nullptr)
            listener->OnMiniGameFinished();
    } else if (gGameServices != nullptr) {
        gGameServices->CloseTipWindow(false);
    }
    if (mParent != nullptr && Korvo::gKorvoAppBase != nullptr && Korvo::gKorvoAppBase->mWidgetManager != nullptr)
        Korvo::gKorvoAppBase->mWidgetManager->SetFocus(this);
}
