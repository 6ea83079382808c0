// Dealing faces to the plain tiles in matching pairs, and the two shuffles
// played as an animation over the tiles: the full re-deal and the re-pair of
// the faces that could otherwise never be matched.
#include "game/layout/Layout.h"

#include "game/base/ResourceIds.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/Picture.h"
#include "game/effects/SpriteDescr.h"

#include <algorithm>
#include <cstdlib>

// --- The deal ------------------------------------------------------------------------------------

void Layout_t::BuildFaceList(std::vector<int>& out) const
{
    // Faces are 1-based, so a zero in the first entry means the shared table has not been built
    // yet.
    if (gFaceTable[0] == 0)
        BuildFaceTable();
    out.assign(gFaceTable, gFaceTable + kFaceTableSize);
}

// Two 2 x 2 blocks share a half cell when both their columns and their rows differ by at most 1:
// columns 4 and 5 overlap, 4 and 6 only touch. Layers are not compared, so a tile stacked on
// another counts as overlapping.
bool Layout_t::FootprintsOverlap(int a, int b) const
{
    const LayoutCell& fa = mItems[a].q[0];
    const LayoutCell& fb = mItems[b].q[0];
    return std::abs(fa.col - fb.col) <= 1 && std::abs(fa.row - fb.row) <= 1;
}

bool Layout_t::ShuffleCanGiveMove()
{
    // A pair needs two plain tiles the rule lets the player pick; free
    // tiles never stand on one another, so a deal may give them one face.
    int freeTiles = 0;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        // The count is raised last in the chain, so it takes in only tiles that passed every test,
        // and the search stops at the second one.
        if (c.active && c.kind == 0 && IsSelectable(i) && ++freeTiles >= 2)
            return true;
    }
    return false;
}

bool Layout_t::HasPickableBonusTile()
{
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        const bool bonus = c.kind == 1 || c.kind == 2 || c.kind == 4 || c.kind == 5;
        if (c.active && bonus && IsSelectable(i))
            return true;
    }
    return false;
}

// The face list is shuffled once, before the attempts; what differs between attempts is the order
// of the tiles in their groups. When no attempt gives a move, the faces of the last one stay on
// the tiles and the result is false.
bool Layout_t::Deal(bool requireMove)
{
    mComboCount = 0;
    mComboModeOn = false;
    mLastRemovalTick = mTick;
    DeleteOwnedObjects();

    std::vector<int> faces;
    BuildFaceList(faces);
    RandomShuffleInts(faces);

    for (int attempt = 1; attempt <= kDealAttempts; ++attempt) {
        // One list per deal group; the loader keeps every group below the
        // layer count.
        std::vector<std::vector<int>> groups(static_cast<size_t>(std::max(mLayerCount, 0)));
        for (int i = 0; i < kMaxItems; ++i) {
            const LayoutCell& c = mItems[i].q[0];
            // A tile whose group lies outside the list is left out of the deal and keeps the face
            // it has.
            if (c.active && c.kind == 0 && c.group >= 0 && c.group < static_cast<int>(groups.size()))
                groups[static_cast<size_t>(c.group)].push_back(i);
        }
        for (std::vector<int>& list : groups)
            RandomShuffleInts(list);

        int faceCounter = 0;
        for (std::vector<int>& list : groups) {
            // Each tile is paired with the first later tile whose footprint
            // it does not share, so no pair stands on top of itself while
            // another partner is left.
            for (size_t p = 0; p + 1 < list.size(); ++p) {
                // One table entry serves one pair. The counter runs on from group to group and
                // wraps after 144 pairs, so pair 145 takes the first entry again.
                const int face = faces[static_cast<size_t>(faceCounter % kFaceTableSize)];
                const int first = list[p];
                SetItemFace(first, face);
                // The next tile is the fallback when every later tile overlaps the first one.
                size_t partner = p + 1;
                if (list.size() > 2) {
                    for (size_t k = p + 1; k < list.size(); ++k)
                        if (!FootprintsOverlap(first, list[k])) {
                            partner = k;
                            break;
                        }
                }
                SetItemFace(list[partner], face);
                // Taking the partner out leaves only unpaired tiles after p. With [7, 3, 9, 4]
                // where 7 and 3 overlap, 7 pairs with 9, the list becomes [7, 3, 4], and 3 then
                // pairs with 4. In a group of odd size the last tile gets no face from this
                // attempt.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(partner));
                ++faceCounter;
            }
        }
        RebuildPairs();
        if (!requireMove || !mPairs.empty())
            break;
    }
    return !requireMove || !mPairs.empty();
}

// --- Shuffles ------------------------------------------------------------------------------------

void Layout_t::ClearShuffleAnims()
{
    // No tile may keep pointing at an animation about to go.
    for (LayoutItem& item : mItems)
        if (item.q[0].effect != nullptr)
            for (const std::unique_ptr<AnimObject2>& anim : mShuffleAnims)
                if (item.q[0].effect == anim.get()) {
                    // Only pointers into mShuffleAnims are cleared; an effect from elsewhere stays
                    // on its tile.
                    item.q[0].effect = nullptr;
                    break;
                }
    mShuffleAnims.clear();
}

bool Layout_t::StartShuffleAnims(int count, const std::vector<int>& tiles)
{
    ClearShuffleAnims();
    if (count <= 0)
        return false;
    mShuffleAnims.push_back(std::make_unique<AnimObject2>());
    // The reference stays good while the vector grows, because the vector moves the owning
    // pointers and not the animation itself.
    AnimObject2& model = *mShuffleAnims.front();
    model.LoadFromFile("data/Shuffle.anim");
    if (model.sprite != nullptr && GetImageById(IMAGE_SNOW) != nullptr)
        model.sprite->image = GetImageById(IMAGE_SNOW);
    for (int k = 1; k < count; ++k) {
        mShuffleAnims.push_back(std::make_unique<AnimObject2>());
        mShuffleAnims.back()->Assign(model);
    }
    size_t next = 0;
    for (int t : tiles) {
        if (next >= mShuffleAnims.size())
            break;
        // A fully covered tile uses up no copy; the copy goes to the next tile that shows.
        if (!IsItemNotFullyCovered(t))
            continue;
        AnimObject2& anim = *mShuffleAnims[next++];
        LayoutCell& first = mItems[t].q[0];
        anim.SetPositionF(first.x + 5.0f, first.y - 5.0f);
        anim.Restart();
        anim.mDrawMode = DrawObject::kDrawTransformed;
        // The tile only borrows the animation, which mShuffleAnims owns. UpdateShuffle advances it
        // through this pointer.
        first.effect = &anim;
    }
    return next > 0;
}

// No face changes here: UpdateShuffle calls Deal when an animation reaches its middle frame.
void Layout_t::StartShuffle()
{
    mShuffleMidpointDone = false;
    mShuffleState = 1;
    int count = 0;
    std::vector<int> tiles;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active)
            continue;
        if (c.kind != 6)
            ++count;
        if (c.kind == 0)
            tiles.push_back(i);
    }
    StartShuffleAnims(count, tiles);
}

// Collects one tile from each face family with an odd number of tiles. Faces A A A B B C give the
// first A and the C; once ReassignFaces gives those two a common face, no tile is left over.
bool Layout_t::StartReshuffle()
{
    mRepairList.clear();
    std::vector<int> seen;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (!c.active || c.kind == 6)
            continue;
        bool known = false;
        for (int f : seen)
            if (FacesMatch(f, c.face, true)) {
                known = true;
                break;
            }
        if (known)
            continue;
        int count = 1;
        for (int j = 0; j < mItemCount; ++j) {
            const LayoutCell& o = mItems[j].q[0];
            // With false as the last argument FacesMatch takes tile indices; the call above passes
            // face values.
            if (j != i && o.active && o.kind != 6 && FacesMatch(j, i, false))
                ++count;
        }
        if (count % 2 == 1) {
            mRepairList.push_back(i);
            seen.push_back(c.face);
        }
    }
    // Tiles are re-paired two by two, so an odd number of leftovers cannot be solved. Returning
    // here leaves the shuffle state as it was.
    if (mRepairList.empty() || mRepairList.size() % 2 != 0)
        return false;
    mShuffleMidpointDone = false;
    mShuffleState = 2;
    return StartShuffleAnims(static_cast<int>(mRepairList.size()), mRepairList);
}

void Layout_t::ReassignFaces()
{
    // The re-pair belongs to the player's last action when there is one; with
    // no history the faces still change, only nothing is recorded.
    LayoutUndoStep* last = mUndoSteps.empty() ? nullptr : &mUndoSteps.back();
    for (size_t k = 0; k + 1 < mRepairList.size(); k += 2) {
        const int a = mRepairList[k];
        const int b = mRepairList[k + 1];
        const long long r = Rand();
        // Scales the draw to a table index: 16383 gives 71. The top draw 32767 gives 144, one past
        // the end, which the range check turns into 0.
        long long index = r * kFaceTableSize / 32767;
        if (index < 0 || index >= kFaceTableSize)
            index = 0;
        if (gFaceTable[0] == 0)
            BuildFaceTable();
        const int face = gFaceTable[index];
        if (last != nullptr) {
            // The entries must be made before SetItemFace, since they hold the faces an undo
            // brings back.
            const LayoutUndoEntry ea{a, mItems[a].q[0].face, 0};
            const LayoutUndoEntry eb{b, mItems[b].q[0].face, 0};
            last->push_back(ea);
            last->push_back(eb);
            mPendingStep.push_back(ea);
            mPendingStep.push_back(eb);
        }
        if (face != 0) {
            SetItemFace(a, face);
            SetItemFace(b, face);
        }
        if (mListener != nullptr)
            mListener->OnFacesReassigned(&mItems[a], &mItems[b]);
    }
    // An empty list also tells UpdateShuffle that the re-pair has been done.
    mRepairList.clear();
    RebuildPairs();
}

void Layout_t::UpdateShuffle()
{
    // An animation without frames never ends by itself; it counts as ended.
    auto ended = [](AnimObject2& anim) { return anim.IsFinished() || anim.frameCount <= 0; };
    auto step = [&](bool midpoint) {
        for (int i = 0; i < mItemCount; ++i) {
            LayoutCell& first = mItems[i].q[0];
            if (!first.active || first.effect == nullptr)
                continue;
            AnimObject2* anim = dynamic_cast<AnimObject2*>(first.effect);
            if (anim == nullptr)
                continue;
            // The first tile to reach the middle frame triggers the change for the whole layout,
            // and the flag keeps the others from repeating it. With 20 frames that is frame index
            // 10.
            if (midpoint && !mShuffleMidpointDone && anim->frameIndex == anim->frameCount / 2) {
                mShuffleMidpointDone = true;
                if (mShuffleState == 1)
                    Deal(true);
                else if (mShuffleState == 2)
                    ReassignFaces();
                if (mListener != nullptr)
                    mListener->OnShuffleMidpoint();
            }
            anim->Update();
            if (ended(*anim))
                first.effect = nullptr;
        }
    };
    auto allEnded = [&]() {
        for (const std::unique_ptr<AnimObject2>& anim : mShuffleAnims)
            if (!ended(*anim))
                return false;
        return true;
    };

    if (mShuffleState != 0) {
        step(true);
        if (allEnded()) {
            // The animations can end without any tile having passed the middle frame; a re-pair
            // still waiting is then carried out here.
            if (!mShuffleMidpointDone && !mRepairList.empty() && mRepairList.size() % 2 == 0) {
                ReassignFaces();
                if (mListener != nullptr)
                    mListener->OnShuffleMidpoint();
            }
            // The state is cleared before the listener is told, so a shuffle started from that
            // call keeps its own state.
            mShuffleState = 0;
            if (mListener != nullptr)
                mListener->OnShuffleFinished();
        }
    } else if (!mShuffleAnims.empty()) {
        // Reached on the ticks after a shuffle has finished: animations still listed run out
        // without a midpoint and are then deleted.
        step(false);
        if (allEnded())
            ClearShuffleAnims();
    }
}
