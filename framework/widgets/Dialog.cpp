/*
 * Builds, draws and runs a message box whose buttons are separate widgets added to the same
 * manager, so each move, reorder or removal of the dialog has to be passed on to them. The button
 * mode decides at construction which buttons exist: without mYesButton there is no button row, and
 * without mNoButton a single button takes the full width. GetPreferredHeight and Draw walk the
 * same header, lines and footer, so a change of spacing in one needs its match in the other. A
 * click arrives through ButtonDepress, which stores mResult; that value ends the loop in
 * WaitForResult.
 */
#include "framework/widgets/Dialog.h"

#include "framework/widgets/DialogButton.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/SysFont.h"

#include <cmath>

namespace Korvo {

namespace {

// The part of a box of width x height (box coordinates) that DrawImageBox
// covers with opaque pixels of the picture: its middle, where the
// picture's middle cell is repeated, when that cell is opaque, grown side
// by side while the column or row added is opaque. Empty when the middle
// is not, or the box is too small for its corners to stay apart.
Rect OpaquePartOfBox(MemoryImage& image, int width, int height)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    const int cw = w / 3, ch = h / 3;
    // The middle cell takes what the division leaves over: a picture 32 wide has corners of 10 and
    // a middle of 12.
    const int mw = w - 2 * cw, mh = h - 2 * ch;
    if (mw <= 0 || mh <= 0 || width <= 2 * cw || height <= 2 * ch)
        return Rect();
    image.CommitBits();
    const uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return Rect();
    // The picture's column (row) that lands on a column (row) of the box.
    auto source = [](int at, int size, int corner, int middle) {
        // With a picture 30 wide and a box 100 wide, the corners are 10: column 5 stays 5, column
        // 37 falls in the repeated middle and gives 10 + 27 % 10 = 17, and column 95 counts from
        // the far corner and gives 20 + 5 = 25.
        if (at < corner)
            return at;
        if (at >= size - corner)
            return corner + middle + (at - (size - corner));
        return corner + (at - corner) % middle;
    };
    // A picture that has neither kind of transparency needs no look at its pixels, so the spans
    // below succeed at once and the result is the whole box.
    const bool allOpaque = !image.mHasTrans && !image.mHasAlpha;
    auto opaque = [&](int x, int y) {
        return allOpaque || (bits[size_t(source(y, height, ch, mh)) * size_t(w) + size_t(source(x, width, cw, mw))] >>
                             24) == 0xFF;
    };
    auto opaqueSpan = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!opaque(x, y))
                    return false;
        return true;
    };
    int left = cw, right = width - cw, top = ch, bottom = height - ch;
    if (!opaqueSpan(left, right, top, bottom))
        return Rect();
    // Each round adds at most one column or row per side, and the next side is tested against the
    // span already grown, so the result stays a rectangle with no gap at its corners. The loop
    // ends when a full round adds nothing, at the latest when all four sides reach the box.
    for (bool grew = true; grew;) {
        grew = false;
        if (left > 0 && opaqueSpan(left - 1, left, top, bottom))
            --left, grew = true;
        if (right < width && opaqueSpan(right, right + 1, top, bottom))
            ++right, grew = true;
        if (top > 0 && opaqueSpan(left, right, top - 1, top))
            --top, grew = true;
        if (bottom < height && opaqueSpan(left, right, bottom, bottom + 1))
            ++bottom, grew = true;
    }
    return Rect(left, top, right - left, bottom - top);
}

} // namespace

// Works out the area CoveredArea reports until the next draw. The pixel scan is costly, so its
// result is kept in mOpaqueBox and made again only for another picture or box size; moving the
// dialog reuses it.
void Dialog::NoteCoveredBox(Graphics* g, const Rect& box)
{
    // Cleared first, so that each early return leaves no area from an earlier draw behind.
    mCovered = Rect();
    auto* image = dynamic_cast<MemoryImage*>(mComponentImage);
    // Only a plain 1:1 draw at whole pixels lays the picture's own alpha.
    if (image == nullptr || g->mIs3D || g->GetDrawMode() != DRAWMODE_NORMAL ||
        (g->GetColorizeImages() && g->mColor != Color::White) || g->mScaleX != 1.0f || g->mScaleY != 1.0f ||
        g->mTranslateX != std::floor(g->mTranslateX) || g->mTranslateY != std::floor(g->mTranslateY))
        return;
    if (mOpaqueBox.mImage != image || mOpaqueBox.mWidth != box.mWidth || mOpaqueBox.mHeight != box.mHeight)
        mOpaqueBox = OpaqueBox{image, box.mWidth, box.mHeight, OpaquePartOfBox(*image, box.mWidth, box.mHeight)};
    const Rect& opaque = mOpaqueBox.mOpaque;
    // The kept rectangle counts from the box's corner, so the background insets are added to reach
    // dialog coordinates: a box at 8 with its opaque part at 10 covers from 18. An empty part
    // leaves mCovered empty.
    if (opaque.mWidth > 0 && opaque.mHeight > 0)
        mCovered = Rect(box.mX + opaque.mX, box.mY + opaque.mY, opaque.mWidth, opaque.mHeight);
}

// Copied into the buttons at construction, so a changed text reaches only dialogs made afterwards.
std::u16string Dialog::sYesStr = u"YES";
std::u16string Dialog::sNoStr = u"NO";
std::u16string Dialog::sOkStr = u"OK";
std::u16string Dialog::sCancelStr = u"CANCEL";

int Dialog::sDialogColors[NUM_COLORS][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255},
    {255, 255, 255}, {80, 80, 80},  {255, 255, 255},
};

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
               const std::u16string& header, const std::u16string& lines, const std::u16string& footer,
               int buttonMode)
    : mDialogListener(gKorvoAppBase), mComponentImage(componentImage), mDialogHeader(header),
      mDialogFooter(footer), mDialogLines(lines), mButtonMode(buttonMode), mId(id), mIsModal(isModal)
{
    // Taken from the picture so that the button row is as high as its art; 24 serves the plain
    // buttons.
    mButtonHeight = buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24;

    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
        mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
        mNoButton = new DialogButton(buttonComponentImage, ID_NO, this);
        mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? sYesStr : sOkStr;
        mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? sNoStr : sCancelStr;
    } else if (buttonMode == BUTTONS_FOOTER) {
        // The single button stands in mYesButton, and ID_FOOTER has the value of ID_YES, so the
        // handlers below need no case for it.
        mYesButton = new DialogButton(buttonComponentImage, ID_FOOTER, this);
        mYesButton->mLabel = mDialogFooter;
    }

    // Plain grey buttons need dark labels; the table keeps them for every
    // dialog made afterwards.
    if (buttonComponentImage == nullptr) {
        for (int row : {COLOR_BUTTON_TEXT, COLOR_BUTTON_TEXT_HILITE})
            for (int& channel : sDialogColors[row])
                channel = 0;
    }
    // Read after the rows above are darkened, so that this dialog gets the dark labels too.
    SetColors(sDialogColors, NUM_COLORS);

    mHasAlpha = true;
    mHasTransparencies = true;
    mPriority = 1;
}

Dialog::~Dialog()
{
    // WaitForResult may still be running further up the call stack; this record is how it learns
    // that the dialog has gone and what was clicked.
    mLife->mAlive = false;
    mLife->mResult = mResult;
    // The buttons belong to the dialog: none may stay in a tree once deleted.
    for (DialogButton* button : {mYesButton, mNoButton}) {
        if (button != nullptr && button->mParent != nullptr)
            button->mParent->RemoveWidget(button);
        delete button;
    }
    delete mHeaderFont;
    delete mLinesFont;
}

// Called before measuring and before drawing, so both find fonts even when none was set. A font
// set to null is therefore replaced by the default at the next of these calls.
void Dialog::EnsureFonts()
{
    if (mHeaderFont == nullptr)
        mHeaderFont = new SysFont(gKorvoAppBase, "Arial Unicode MS", 14, ANSI_CHARSET, false, false, false);
    if (mLinesFont == nullptr)
        mLinesFont = new SysFont(gKorvoAppBase, "Arial Unicode MS", 12, ANSI_CHARSET, false, false, false);
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton != nullptr)
        mYesButton->SetFont(font);
    if (mNoButton != nullptr)
        mNoButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (mYesButton != nullptr)
        manager->AddWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mYesButton != nullptr)
        manager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->RemoveWidget(mNoButton);
}

// The manager orders the buttons separately from the dialog, so after a reorder they are put in
// front again; otherwise the dialog could cover its own buttons.
void Dialog::OrderInManagerChanged()
{
    if (mWidgetManager == nullptr)
        return;
    if (mYesButton != nullptr)
        mWidgetManager->PutInFront(mYesButton, this);
    if (mNoButton != nullptr)
        mWidgetManager->PutInFront(mNoButton, this);
}

// Keeps the button labels in step with the dialog: COLOR_BUTTON_TEXT goes to COLOR_LABEL of both
// buttons and COLOR_BUTTON_TEXT_HILITE to COLOR_LABEL_HILITE. Other indices stay with the dialog.
void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                      : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                          : -1;
    if (buttonIndex < 0)
        return;
    if (mYesButton != nullptr)
        mYesButton->SetColor(buttonIndex, color);
    if (mNoButton != nullptr)
        mNoButton->SetColor(buttonIndex, color);
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mYesButton == nullptr)
        return;
    const Insets& bg = mBackgroundInsets;
    const Insets& content = mContentInsets;
    // The buttons are not children of the dialog, so its own x and y go into their places.
    const int buttonY = y + height - content.mBottom - bg.mBottom - mButtonHeight;
    if (mNoButton != nullptr) {
        // Two equal buttons share what insets, side padding and the gap leave. With a width of
        // 400, content insets of 24, a gap of 8 and no other insets or padding, each gets (400 -
        // 48 - 8) / 2 = 172; they start at x + 24 and x + 204, and the second ends at x + 376.
        int buttonWidth = (width - content.mRight - bg.mRight - bg.mLeft - content.mLeft - mButtonHorzSpacing -
                           2 * mButtonSidePadding) /
                          2;
        mYesButton->Resize(x + bg.mLeft + content.mLeft + mButtonSidePadding, buttonY, buttonWidth, mButtonHeight);
        mNoButton->Resize(mYesButton->mX + buttonWidth + mButtonHorzSpacing, buttonY, buttonWidth, mButtonHeight);
    } else {
        mYesButton->Resize(x + bg.mLeft + content.mLeft, buttonY,
                           width - content.mRight - bg.mRight - bg.mLeft - content.mLeft, mButtonHeight);
    }
}

int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    const Insets& bg = mBackgroundInsets;
    const Insets& content = mContentInsets;
    int height = content.mTop + content.mBottom + bg.mBottom + bg.mTop;
    // True once some text has been added, so a gap goes only between parts and not above the
    // first.
    bool counted = false;

    if (!mDialogHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        counted = true;
    }
    if (!mDialogLines.empty()) {
        if (counted)
            height += mSpaceAfterHeader;
        // Used for measuring alone. The wrap width must equal the one in Draw, including the 4
        // pixels for its 2-pixel margins, or the lines could break differently from the height
        // counted here.
        Graphics g;
        g.SetFont(mLinesFont);
        height += GetWordWrappedHeight(&g, width - content.mRight - content.mLeft - bg.mRight - bg.mLeft - 4,
                                       mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        counted = true;
    }
    // With BUTTONS_FOOTER the footer text is the button's label and takes no line of its own.
    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (counted)
            height += 8;
        height += mHeaderFont->GetLineSpacing();
        counted = true;
    }
    if (mYesButton != nullptr) {
        if (counted)
            height += 8;
        return height + mButtonHeight + 8;
    }
    return height;
}

void Dialog::Draw(Graphics* g)
{
    // The box and texts set colours and fonts of their own; a derived
    // dialog drawing after them keeps the state it had.
    g->PushState();
    EnsureFonts();
    const Insets& bg = mBackgroundInsets;
    const Insets& content = mContentInsets;

    const Rect box(bg.mLeft, bg.mTop, mWidth - bg.mRight - bg.mLeft, mHeight - bg.mBottom - bg.mTop);
    if (mComponentImage != nullptr) {
        g->DrawImageBox(box, mComponentImage);
        NoteCoveredBox(g, box);
    } else {
        mCovered = Rect();
        // The plain face is inset to leave room for the shadow: at a width of 200 the fill covers
        // columns 13 to 186 and the shadow 188 to 199. It reports no covered area.
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        // A drop shadow on the right and along the bottom.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = bg.mTop + content.mTop;
    if (!mDialogHeader.empty()) {
        // Here y becomes the header's baseline. From a top of 24, with ascent 12, ascent padding
        // 2, height 15 and a gap of 10, the baseline is 34 and the lines start at 34 + 3 + 10 =
        // 47.
        y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        WriteCenteredLine(g, y, mDialogHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent() + mSpaceAfterHeader;
    }

    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    // The returned height moves y below the last wrapped line, which is where the footer's place
    // is counted from.
    y += WriteWordWrapped(g,
                          Rect(bg.mLeft + content.mLeft + 2, y,
                               mWidth - content.mRight - bg.mLeft - content.mLeft - bg.mRight - 4, 0),
                          mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset, mTextAlign);

    if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        y += mHeaderFont->GetLineSpacing() + 8;
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_FOOTER));
        WriteCenteredLine(g, y, mDialogFooter);
    }
    g->PopState();
}

void Dialog::SetCursorKind(int kind)
{
    // Outside a widget tree the global application stands in.
    KorvoAppBase* app = mWidgetManager != nullptr ? mWidgetManager->mApp : gKorvoAppBase;
    if (app != nullptr)
        app->SetCursor(kind);
}

void Dialog::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    // Only the first click of a series starts a drag. The grab point is kept relative to the
    // dialog, as MouseDrag needs it.
    if (mDragEnabled && clickCount == 1) {
        SetCursorKind(CURSOR_DRAGGING);
        mDragging = true;
        mDragMouseX = x;
        mDragMouseY = y;
    }
}

void Dialog::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    if (mDragging) {
        SetCursorKind(CURSOR_POINTER);
        mDragging = false;
    }
}

void Dialog::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    if (!mDragging || mWidgetManager == nullptr)
        return;
    // The dialog may go up to 8 pixels past each edge of the screen. Each
    // bound is tested on its own, so a dialog larger than the screen gets one
    // of them rather than no defined place.
    int newX = x + mX - mDragMouseX;
    // The pointer is given relative to the dialog, so adding the dialog's place and taking off the
    // grab point gives the new corner. Across, with a screen of 800, a dialog 300 wide at 480, a
    // grab at 50 and the pointer at 90, this gives 520, which the right bound cuts to 508.
    int newY = y + mY - mDragMouseY;
    if (newX < -8)
        newX = -8;
    else if (newX + mWidth > mWidgetManager->mWidth + 8)
        newX = mWidgetManager->mWidth - mWidth + 8;
    if (newY < -8)
        newY = -8;
    else if (newY + mHeight > mWidgetManager->mHeight + 8)
        newY = mWidgetManager->mHeight - mHeight + 8;

    // The grab point slides where the dialog could not follow the pointer.
    mDragMouseX = x + mX - newX;
    // In the same example the grab point becomes 90 + 480 - 508 = 62, the pointer's place in the
    // moved dialog. The limits below keep it at least 8 pixels inside the edges.
    mDragMouseY = y + mY - newY;
    if (mDragMouseX < 8)
        mDragMouseX = 8;
    else if (mDragMouseX > mWidth - 9)
        mDragMouseX = mWidth - 9;
    if (mDragMouseY < 8)
        mDragMouseY = 8;
    else if (mDragMouseY > mHeight - 9)
        mDragMouseY = mHeight - 9;

    // Moved last, because the sums above need the old mX and mY.
    Move(newX, newY);
}

void Dialog::ButtonPress(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->DialogButtonPress(mId, id);
}

void Dialog::ButtonDepress(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // Stored before the listener is told, so that a listener which deletes the dialog still leaves
    // the result for the destructor to pass on.
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(mId, id);
}

// Blocks its caller while the application keeps running. At least one step is made, even when a
// result is already there.
int Dialog::WaitForResult(bool killWhenDone)
{
    KorvoAppBase* app = gKorvoAppBase;
    if (app == nullptr)
        return mResult;
    // A step may delete the dialog (killed from an update): from then on only
    // the shared record may be read.
    std::shared_ptr<Life> life = mLife;
    bool goesOn;
    do {
        // After each step mAlive is tested first; the members in the rest of the condition may be
        // read only while it holds.
        goesOn = app->UpdateAppStep();
    } while (life->mAlive && goesOn && mWidgetManager != nullptr && mResult == NO_RESULT);
    if (!life->mAlive)
        return life->mResult;
    if (killWhenDone)
        app->KillDialog(mId);
    // A kill only queues the deletion, so the dialog is still here.
    return mResult;
}

} // namespace Korvo
