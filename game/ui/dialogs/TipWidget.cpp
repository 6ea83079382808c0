#include "game/ui/dialogs/TipWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/UiValues.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <utility>

using namespace Korvo;

namespace {

// The arrow sits this far into the window's bottom edge, or above its top.
constexpr int kArrowIntoBottom = 25;
constexpr int kArrowAboveTop = -23;

} // namespace

const char* GetTipKey(int id)
{
    static constexpr const char* kKeys[kTipIdCount] = {
        "TipGreatTree1", "TipGreatTree2", "TipGreatTree3", "TipPuzzle15",
        "TipPuzzl15eWrongSwap", "TipPuzzleRules", "TipPuzzleRotateAnyRules", "TipPuzzleWrongSwap",
        "TipPuzzleAnyRules", "TipMemoryRules", "TipTreePartsRules", "TipISpy",
        "TipISpyHint", "TipCompletePicture", "TipGameTypeTumb", "",
        "", "", "", "TipPerls",
        "TipPerls2", "TipHint",
    };
    return id >= 0 && id < kTipIdCount ? kKeys[id] : "";
}

TipWidget::TipWidget(const std::u16string& text)
    : Dialog(GetImageById(IMAGE_TIP), nullptr, kDialogId, false, u"", text, u"", BUTTONS_NONE)
{
    mContentInsets = Insets{kAutoBorder, kAutoBorder, kAutoBorder, kAutoBorder};
    Build();
    Resize(0, 0, kAutoWidth, AutoHeight());
}

TipWidget::TipWidget(const std::u16string& text, int width, int height)
    : Dialog(GetImageById(IMAGE_TIP), nullptr, kDialogId, false, u"", text, u"", BUTTONS_NONE)
{
    mContentInsets = Insets{};
    mAutoSize = false;
    Build();
    Resize(0, 0, width, height);
}

TipWidget::~TipWidget() = default;

void TipWidget::Build()
{
    mArrowImage = GetImageById(IMAGE_TIP_ARROW);
    if (Font* font = GetFontById(FONT_DEFAULT)) {
        SetHeaderFont(font);
        SetLinesFont(font);
        SetButtonFont(font);
    }
    mUI.Load(kUiFile, this);
    mOkButton = mUI.GetWidget("Ok");
    if (const Point* colour = mUI.GetPoint("TextColor"))
        SetColor(COLOR_LINES, ColorOfWord(static_cast<uint32_t>(colour->mX)));
}

int TipWidget::AutoHeight()
{
    const int button = mOkButton != nullptr ? mOkButton->mHeight : 0;
    return GetPreferredHeight(kAutoWidth) + button + kAutoBorder;
}

void TipWidget::Resize(int x, int y, int width, int height)
{
    if (!mAutoSize) {
        Dialog::Resize(x, y, width, height);
        return;
    }
    // The size follows the text; computed once, the text never changes.
    if (mWidth != kAutoWidth || mHeight == 0)
        Dialog::Resize(x, y, kAutoWidth, AutoHeight());
    else
        Dialog::Resize(x, y, mWidth, mHeight);
    (void)width;
    (void)height;
    if (mOkButton != nullptr)
        mOkButton->Move((mWidth - mOkButton->mWidth) / 2,
                        mHeight - mOkButton->mHeight - mContentInsets.mBottom - mBackgroundInsets.mBottom);
}

void TipWidget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

int TipWidget::ArrowLength() const
{
    const int picture = mArrowImage != nullptr ? mArrowImage->mHeight : 0;
    // A longer arrow is its picture drawn taller: the window stands further
    // from the point.
    return mArrowLength > 0 && picture > 0 ? mArrowLength : picture;
}

Rect TipWidget::ArrowBox() const
{
    if (!mWithArrow || mArrowImage == nullptr)
        return Rect();
    return Rect(mX + mArrowPos.mX, mY + mArrowPos.mY, mArrowImage->mWidth, ArrowLength());
}

bool TipWidget::FitsVertically(int y, bool lower) const
{
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const int ah = ArrowLength();
    return lower ? y - ah - mHeight >= 0 : y + ah + mHeight <= screenH;
}

bool TipWidget::Arrange(int x, int y, bool right, bool lower, int slide)
{
    const int screenW = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const int aw = mArrowImage != nullptr ? mArrowImage->mWidth : 0;
    const int pictureHeight = mArrowImage != nullptr ? mArrowImage->mHeight : 0;
    const int ah = ArrowLength();
    const int w = mWidth;
    const int h = mHeight;

    int left = (right ? x + mArrowOffset - w : x - mArrowOffset) + slide;
    int top = lower ? y - ah - h : y + ah;
    // Wholly on the screen: a window near a side slides in, and its arrow
    // moves along its edge so that it ends where it did.
    left = std::clamp(left, 0, std::max(0, screenW - w));
    const int unclampedTop = top;
    top = std::clamp(top, 0, std::max(0, screenH - h));
    const int arrowX = right ? x - left - aw : x - left;
    mArrowPos.mX = std::clamp(arrowX, 0, std::max(0, w - aw));
    mArrowPos.mY = lower ? h - kArrowIntoBottom : kArrowAboveTop;
    mArrowMirroredX = right;
    mArrowMirroredY = !lower;

    mArrowTransform.Reset();
    const float stretch = pictureHeight > 0 ? static_cast<float>(ah) / static_cast<float>(pictureHeight) : 1.0f;
    if (mArrowMirroredX || mArrowMirroredY || ah != pictureHeight)
        mArrowTransform.Scale(mArrowMirroredX ? -1.0f : 1.0f, (mArrowMirroredY ? -1.0f : 1.0f) * stretch);
    mArrowTransform.Translate(static_cast<float>(mArrowPos.mX) + static_cast<float>(aw) * 0.5f,
                              static_cast<float>(mArrowPos.mY) + static_cast<float>(ah) * 0.5f);
    Move(left, top);
    // Whether the arrow still ends at the point.
    return mArrowPos.mX == arrowX && top == unclampedTop;
}

void TipWidget::PlaySoundIfAsked()
{
    if (mPlaySound)
        gamesound::PlayByName("tipwindow");
}

void TipWidget::PlaceNear(int x, int y)
{
    if (!mWithArrow) {
        // A bubble of the story pop-up, or a tip in the middle of a game:
        // heard as it comes, as a tip beside its target is.
        Move(x, y);
        PlaySoundIfAsked();
        return;
    }
    const auto [right, lower] = SideNear(x, y);
    Arrange(x, y, right, lower, 0);
    PlaySoundIfAsked();
}

std::pair<bool, bool> TipWidget::SideNear(int x, int y) const
{
    const int screenW = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    // Strict comparisons: a point on the centre lines counts as left and upper.
    const bool right = x > screenW - x;
    bool lower = y > screenH - y;
    // The side with more room, unless the window does not fit there and
    // does on the other.
    if (!FitsVertically(y, lower) && FitsVertically(y, !lower))
        lower = !lower;
    return {right, lower};
}

namespace {

long long Area(const Rect& r) { return static_cast<long long>(r.mWidth) * r.mHeight; }

// The arrow's end stands this far off the box it points at.
constexpr int kBesideGap = 2;
// Along a wide box the arrow may end every so many pixels.
constexpr int kBesideStep = 32;
// A tip over the very thing it points at hides what it explains: that
// counts above all else kept in sight.
constexpr long long kTargetWeight = 1000000;

} // namespace

long long TipWidget::Covers(const std::vector<Keep>& keep) const
{
    const Rect window = WindowBox();
    const Rect arrow = ArrowBox();
    long long covered = 0;
    for (const Keep& k : keep) {
        const Rect underWindow = window.Intersection(k.box);
        const Rect underArrow = arrow.Intersection(k.box);
        // What lies under both counts once.
        covered += k.weight * (Area(underWindow) + Area(underArrow) - Area(underWindow.Intersection(underArrow)));
    }
    return covered;
}

void TipWidget::PlaceBeside(const Rect& box, const std::vector<Keep>& keep)
{
    mWithArrow = true;
    const int screenW = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const int aw = mArrowImage != nullptr ? mArrowImage->mWidth : 0;
    const int ah = ArrowLength();
    const int cx = box.mX + box.mWidth / 2;
    const int cy = box.mY + box.mHeight / 2;

    std::vector<Keep> kept = keep;
    kept.push_back({box, kTargetWeight});
    // The arrow ends at the box's middle first, then ever further along it.
    std::vector<int> xs = {cx};
    for (int d = kBesideStep; d <= box.mWidth / 2; d += kBesideStep) {
        xs.push_back(cx - d);
        xs.push_back(cx + d);
    }
    // PlaceNear's side first; then the window reaching the other way, then
    // the other side of the box.
    const bool right = cx > screenW - cx;
    const bool lower = cy > screenH - cy;
    const std::pair<bool, bool> sides[] = {{right, lower}, {!right, lower}, {right, !lower}, {!right, !lower}};
    // The window as the arrow's offset puts it, or slid so that the arrow
    // stands as far in from its other end.
    const int across = std::max(0, mWidth - 2 * mArrowOffset - aw);
    const int slides[] = {0, -across, across};

    struct Choice {
        int x, y;
        bool right, lower;
        int slide;
    };
    // Where the arrow ends just off the box: above it, the arrow's foot
    // reaches 25 px past the window's bottom edge; below it, its tip stands
    // over the window's top edge.
    auto pointY = [&](bool above) {
        return above ? box.mY - kBesideGap + kArrowIntoBottom : box.mY + box.mHeight + kBesideGap - ah - kArrowAboveTop;
    };
    Choice best{cx, pointY(lower), right, lower, 0};
    long long bestCovers = -1;
    for (int x : xs) {
        for (const auto& [r, l] : sides) {
            const int y = pointY(l);
            if (!FitsVertically(y, l))
                continue;
            for (int slide : slides) {
                // A window slid so far that its arrow no longer reaches the
                // box points at nothing.
                if (!Arrange(x, y, r, l, slide))
                    continue;
                const long long covers = Covers(kept);
                if (bestCovers < 0 || covers < bestCovers) {
                    bestCovers = covers;
                    best = {x, y, r, l, slide};
                }
                if (covers == 0)
                    break;
            }
            if (bestCovers == 0)
                break;
        }
        if (bestCovers == 0)
            break;
    }
    Arrange(best.x, best.y, best.right, best.lower, best.slide);
    PlaySoundIfAsked();
}

bool TipWidget::PlaceNearClear(int x, int y, const std::vector<Keep>& keep)
{
    if (!mWithArrow || mArrowImage == nullptr)
        return false;
    // PlaceNear's side: the arrow keeps pointing the way it did.
    const auto [right, lower] = SideNear(x, y);
    const int asked = mArrowLength;
    const int length = ArrowLength();
    constexpr int kStep = 8;
    // The arrow no longer than this many times its length as laid out.
    constexpr int kLongest = 3;
    for (int extra = 0; extra <= length * (kLongest - 1); extra += kStep) {
        mArrowLength = length + extra;
        if (!FitsVertically(y, lower))
            break;
        for (int slide = 0; slide <= mWidth; slide += kStep)
            for (int along : {slide, -slide}) {
                // A window slid so far that its arrow no longer reaches the
                // point points at nothing.
                if (!Arrange(x, y, right, lower, along))
                    continue;
                if (Covers(keep) == 0) {
                    PlaySoundIfAsked();
                    return true;
                }
            }
    }
    mArrowLength = asked;
    Arrange(x, y, right, lower, 0);
    return false;
}

bool TipWidget::PlaceClear(const Rect& area, Point near, const std::vector<Keep>& keep)
{
    const int screenW = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const Rect within = area.Intersection(Rect(0, 0, screenW, screenH));
    constexpr int kStep = 8;
    bool found = false;
    long long bestDistance = 0;
    Point best;
    auto tryAt = [&](int left, int top) {
        const Rect window(left, top, mWidth, mHeight);
        for (const Keep& k : keep)
            if (Area(window.Intersection(k.box)) > 0)
                return;
        const long long dx = left + mWidth / 2 - near.mX, dy = top + mHeight / 2 - near.mY;
        const long long distance = dx * dx + dy * dy;
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            best = Point(left, top);
        }
    };
    const int lastLeft = within.mX + within.mWidth - mWidth;
    const int lastTop = within.mY + within.mHeight - mHeight;
    for (int top = within.mY; top <= lastTop; top = top < lastTop ? std::min(top + kStep, lastTop) : lastTop + 1)
        for (int left = within.mX; left <= lastLeft; left = left < lastLeft ? std::min(left + kStep, lastLeft) : lastLeft + 1)
            tryAt(left, top);
    if (!found)
        return false;
    mWithArrow = false;
    Move(best.mX, best.mY);
    PlaySoundIfAsked();
    return true;
}

void TipWidget::Update()
{
    ++mShownUpdates;
    ++mUpdateCnt;
}

void TipWidget::Draw(Graphics* g)
{
    Dialog::Draw(g);
    if (!mWithArrow)
        return;
    if (mArrowImage == nullptr)
        return;
    // The arrow reaches out of the window: clip to the whole screen.
    g->PushState();
    g->ClearClipRect();
    g->DrawImageTransform(mArrowImage, mArrowTransform, 0, 0);
    g->PopState();
}

void TipWidget::ButtonDepress(int id)
{
    if (id == -1)
        return;
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(kDialogId, id);
    else if (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kDialogId) == this)
        CloseOpenTip(*gKorvoAppBase, false);
}

void TipWidget::KeyUp(int key)
{
    Dialog::KeyUp(key);
    // A tip that has the keys (it was clicked) takes Enter as its OK, and
    // Escape leaves it as its OK would.
    if (key == platform::vk::kReturn || key == platform::vk::kEscape)
        PressOk();
}

void TipWidget::PressOk()
{
    const auto* button = dynamic_cast<const ButtonWidget*>(mOkButton);
    ButtonDepress(button != nullptr ? button->mId : kOkId);
}

bool PressOpenTipOk(KorvoAppBase& app)
{
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    if (tip == nullptr)
        return false;
    tip->PressOk();
    return true;
}

TipWidget* MakeTip(DialogListener* host, int id, bool force)
{
    if (id < 0 || id >= kTipIdCount)
        return nullptr;
    if (!force && ProfileManager::Instance().IsTipSeen(id))
        return nullptr;
    if (gKorvoAppBase == nullptr)
        return nullptr;
    auto* tip = new TipWidget(GetText(GetTipKey(id)));
    tip->mDialogListener = host;
    tip->mTipId = id;
    return tip;
}

void OpenTip(TipWidget* tip)
{
    if (tip != nullptr && gKorvoAppBase != nullptr)
        gKorvoAppBase->AddDialogWidget(tip);
}

TipWidget* ShowTip(DialogListener* host, int id, int x, int y, bool force, bool withArrow, const TipArrow& arrow)
{
    TipWidget* tip = MakeTip(host, id, force);
    if (tip == nullptr)
        return nullptr;
    tip->mWithArrow = withArrow;
    tip->mArrowOffset = arrow.offset;
    tip->mArrowLength = arrow.length;
    tip->PlaceNear(x, y);
    OpenTip(tip);
    return tip;
}

void CloseOpenTip(KorvoAppBase& app, bool keepYoungTip)
{
    Dialog* dialog = app.GetDialog(TipWidget::kDialogId);
    if (dialog == nullptr)
        return;
    auto* tip = dynamic_cast<TipWidget*>(dialog);
    if (keepYoungTip && tip != nullptr && tip->mShownUpdates <= 500)
        return;
    if (tip != nullptr)
        ProfileManager::Instance().MarkTipSeen(tip->mTipId);
    app.KillDialog(TipWidget::kDialogId);
}

void CloseTipOf(KorvoAppBase& app, const DialogListener* listener)
{
    Dialog* tip = app.GetDialog(TipWidget::kDialogId);
    if (tip != nullptr && listener != nullptr && tip->mDialogListener == listener)
        CloseOpenTip(app, false);
}

void DetachTipFrom(const DialogListener* listener)
{
    if (gKorvoAppBase == nullptr || listener == nullptr)
        return;
    Dialog* tip = gKorvoAppBase->GetDialog(TipWidget::kDialogId);
    if (tip != nullptr && tip->mDialogListener == listener)
        tip->mDialogListener = nullptr;
}
