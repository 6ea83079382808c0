#include "game/ui/dialogs/TipWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/UiValues.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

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

void TipWidget::PlaceNear(int x, int y)
{
    if (!mWithArrow) {
        // A bubble of the story pop-up, or a tip in the middle of a game:
        // heard as it comes, as a tip beside its target is.
        Move(x, y);
        if (mPlaySound)
            gamesound::PlayByName("tipwindow");
        return;
    }
    const int screenW = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenH = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const Image* arrow = mArrowImage;
    const int aw = arrow != nullptr ? arrow->mWidth : 0;
    const int pictureHeight = arrow != nullptr ? arrow->mHeight : 0;
    // A longer arrow is its picture drawn taller: the window stands further
    // from the point.
    const int ah = mArrowLength > 0 && pictureHeight > 0 ? mArrowLength : pictureHeight;
    const int w = mWidth;
    const int h = mHeight;
    // Strict comparisons: a point on the centre lines counts as left and upper.
    const bool right = x > screenW - x;
    const bool lower = y > screenH - y;

    const int left = right ? x + mArrowOffset - w : x - mArrowOffset;
    const int top = lower ? y - ah - h : y + ah;
    mArrowPos.mX = right ? w - mArrowOffset - aw : mArrowOffset;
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
    if (mPlaySound)
        gamesound::PlayByName("tipwindow");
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

TipWidget* ShowTip(DialogListener* host, int id, int x, int y, bool force, bool withArrow, const TipArrow& arrow)
{
    if (id < 0 || id >= kTipIdCount)
        return nullptr;
    if (!force && ProfileManager::Instance().IsTipSeen(id))
        return nullptr;
    if (gKorvoAppBase == nullptr)
        return nullptr;
    auto* tip = new TipWidget(GetText(GetTipKey(id)));
    tip->mDialogListener = host;
    tip->mWithArrow = withArrow;
    tip->mTipId = id;
    tip->mArrowOffset = arrow.offset;
    tip->mArrowLength = arrow.length;
    tip->PlaceNear(x, y);
    gKorvoAppBase->AddDialogWidget(tip);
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
