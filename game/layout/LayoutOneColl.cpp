// The layer-by-layer layout: its deal, pointer, pair and removal rules.
#include "game/layout/LayoutOneColl.h"

#include <algorithm>

// Counts tiles per layer, then checks each layer from 0 to the highest occupied one. With tiles on
// layers 0 and 2 only, layer 1 counts 0 and the layout is refused. An empty tile list leaves top
// at -1, so the loop never runs and the list passes.
bool LayoutOneColl_t::AcceptsTiles(const std::vector<FileTile>& tiles, std::string& why) const
{
    int perLayer[kLayers] = {};
    int top = -1;
    for (const FileTile& t : tiles) {
        ++perLayer[t.layer];
        top = std::max(top, t.layer);
    }
    for (int layer = 0; layer <= top; ++layer)
        if (perLayer[layer] < kMinLayerTiles || perLayer[layer] > kMaxLayerTiles) {
            why = "layer " + std::to_string(layer) + " holds " + std::to_string(perLayer[layer]) +
                  " tiles; a layer-by-layer layout needs 2 to 42 tiles on every layer up to its top";
            return false;
        }
    return true;
}

int LayoutOneColl_t::HighestActiveLayer() const
{
    // Starts at 0, so a board without active tiles also gives 0; the result cannot tell a cleared
    // board, which IsCleared reads from mCurrentLayer.
    int top = 0;
    for (int i = 0; i < kMaxItems; ++i)
        if (mItems[i].q[0].active)
            top = std::max(top, mItems[i].q[0].layer);
    return top;
}

// The flag is ignored, since every layer that gets dealt holds a pair by construction.
bool LayoutOneColl_t::Deal(bool)
{
    std::vector<int> faces;
    BuildFaceList(faces);
    RandomShuffleInts(faces);
    // Must be set before RebuildPairs below, which lists pairs of this layer only.
    mCurrentLayer = HighestActiveLayer();

    std::vector<std::vector<int>> layers(static_cast<size_t>(std::clamp(mLayerCount, 0, kLayers)));
    for (int i = 0; i < kMaxItems; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && c.layer >= 0 && c.layer < static_cast<int>(layers.size()))
            layers[static_cast<size_t>(c.layer)].push_back(i);
    }

    bool dealt = true;
    // Runs on across layers, so each layer continues in the shuffled face list where the last one
    // stopped, wrapping at kFaceTableSize.
    int faceCounter = 0;
    std::vector<int> collected;
    for (std::vector<int>& list : layers) {
        if (list.empty())
            continue;
        // A layer the deal cannot give one pair and distinct faces keeps its
        // faces (only a layout the loader refuses has one).
        if (list.size() < static_cast<size_t>(kMinLayerTiles) || list.size() > static_cast<size_t>(kMaxLayerTiles)) {
            dealt = false;
            continue;
        }
        RandomShuffleInts(list);
        collected.clear();
        // Gathers as many distinct faces as the layer has tiles, skipping repeats. It ends only if
        // the list holds that many different faces, hence the upper limit checked above.
        while (collected.size() < list.size()) {
            const int face = faces[static_cast<size_t>(faceCounter % kFaceTableSize)];
            ++faceCounter;
            if (std::find(collected.begin(), collected.end(), face) == collected.end())
                collected.push_back(face);
        }
        // The first two tiles share the first face; the second face is not used.
        SetItemFace(list[0], collected[0]);
        SetItemFace(list[1], collected[0]);
        // With four tiles and faces A, B, C, D, the tiles get A, A, C, D.
        for (size_t k = 2; k < list.size(); ++k)
            SetItemFace(list[k], collected[k]);
    }
    RebuildPairs();
    return dealt;
}

void LayoutOneColl_t::MouseMove(int x, int y)
{
    const int previous = mHovered;
    mHovered = mUnderPointer = ItemAtPoint(x, y);
    if (mHovered != -1 && mHovered != previous && mItems[mHovered].q[0].layer != mCurrentLayer) {
        // A tile below the layer in play is never hovered, and nothing is said.
        mHovered = -1;
        // mUnderPointer keeps the tile; only mHovered is dropped, because RemoveSelectedPair takes
        // it as the second tile of the pair.
        return;
    }
    AnnounceHover(previous);
}

bool LayoutOneColl_t::FacesMatch(int a, int b, bool areFaces)
{
    return EqualOrBothSpecial(a, b, areFaces);
}

void LayoutOneColl_t::RebuildPairs()
{
    mHintIndex = -1;
    mPairs.clear();
    std::vector<int> onLayer;
    for (int i = 0; i < mItemCount; ++i) {
        const LayoutCell& c = mItems[i].q[0];
        if (c.active && c.kind == 0 && c.layer == mCurrentLayer)
            onLayer.push_back(i);
    }
    // Starting y after x lists each couple once and never pairs a tile with itself.
    for (size_t x = 0; x < onLayer.size(); ++x)
        for (size_t y = x + 1; y < onLayer.size(); ++y)
            if (FacesMatch(onLayer[x], onLayer[y], false))
                mPairs.push_back({onLayer[x], onLayer[y]});
    if (!mPairs.empty())
        RandomShufflePairs(mPairs);
}

bool LayoutOneColl_t::CanRemovePair(int a, int b)
{
    return FacesMatch(a, b, false) && IsItemUncovered(a) && IsItemUncovered(b);
}

bool LayoutOneColl_t::IsCleared()
{
    // Reached when RemoveSelectedPair steps down from layer 0; it is also the value before the
    // first deal.
    return mCurrentLayer == -1;
}

bool LayoutOneColl_t::IsSelectable(int index)
{
    return !IsItemBuried(index);
}

// Only the layer counts, not the neighbours, so the base drawing shades all layers but the one in
// play. A null item falls back to the tile at index.
bool LayoutOneColl_t::IsBlocked(LayoutItem* item, int index)
{
    if (index < 0 || index >= kMaxItems)
        return false;
    const LayoutItem& tile = item != nullptr ? *item : mItems[index];
    return tile.q[0].layer != mCurrentLayer;
}

void LayoutOneColl_t::RemoveSelectedPair()
{
    const int s = mSelected;
    const int h = mHovered;
    if (!InUse(s) || !InUse(h) || s == h)
        return;
    // The pair and the rest of the layer are gathered into one step, so a single undo covers the
    // whole layer.
    mPendingStep.clear();
    RemoveItem(h, 0, true);
    RemoveItem(s, 0, true);
    if (mListener != nullptr)
        mListener->OnPairRemoved(&mItems[s]);

    // The rest of the layer goes with the pair, in drawing order.
    LayoutListener::ItemList rest;
    if (mCurrentLayer >= 0 && mCurrentLayer < static_cast<int>(mDrawLists.size()))
        for (LayoutItem* item : mDrawLists[static_cast<size_t>(mCurrentLayer)]) {
            const LayoutCell& first = item->q[0];
            if (first.active && first.picture != nullptr && first.layer == mCurrentLayer) {
                RemoveItem(first.index, 0, true);
                rest.push_back(item);
            }
        }
    mUndoSteps.push_back(mPendingStep);

    // Lowered before RebuildPairs so that the new pairs come from the next layer down.
    --mCurrentLayer;
    mHovered = mSelected = mUnderPointer = -1;
    RebuildPairs();
    mHintIndex = -1;
    if (mListener != nullptr) {
        mListener->OnBoardChanged();
        LayoutListener::ItemList none;
        // Both lists are locals, valid only during this call.
        mListener->OnLayerCleared(&rest, &none);
    }
}

void LayoutOneColl_t::Undo()
{
    if (mUndoSteps.empty())
        return;
    // Each undo step stands for one cleared layer, so the layer in play rises by one with it; the
    // empty check above keeps the two in step.
    ++mCurrentLayer;
    Layout_t::Undo();
}
