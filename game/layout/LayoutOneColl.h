// The layer-by-layer layout (game type 2, "GameOneColl"): play goes layer by
// layer from the top. Only tiles of the current layer can be picked, free or
// not; each layer holds exactly one pair of equal faces among otherwise
// different faces, and taking that pair clears the whole layer. The level is
// cleared when the bottom layer is done.
#pragma once

#include "game/layout/Layout.h"

#include <string>
#include <vector>

class LayoutOneColl_t : public Layout_t {
public:
    // Every occupied layer needs two tiles for its pair and one distinct face
    // per further tile, of which the deal has 42.
    static constexpr int kMinLayerTiles = 2;
    static constexpr int kMaxLayerTiles = 42;

    LayoutOneColl_t() = default;

    void Undo() override;
    // Deals every layer: the first two tiles of a shuffled layer take one
    // face, every other tile a face found nowhere else on the layer. False
    // when a layer cannot be dealt (the loader refuses such layouts).
    bool Deal(bool requireMove) override;
    void MouseMove(int x, int y) override;
    bool FacesMatch(int a, int b, bool areFaces) override;
    void RebuildPairs() override;
    bool CanRemovePair(int a, int b) override;
    bool IsCleared() override;
    void RemoveSelectedPair() override;
    bool IsSelectable(int index) override;
    bool IsBlocked(LayoutItem* item, int index) override;

    // The highest layer of an active tile among all tile slots; 0 when none.
    int HighestActiveLayer() const;

    // The layer in play; -1 when every layer is done.
    int mCurrentLayer = -1;

protected:
    // Every layer from the bottom to the highest occupied one holds 2 to 42
    // tiles: a layer of one tile has no pair, a layer of more than 42 more
    // tiles than faces, and an empty layer below the top would leave play on
    // a layer with nothing to take.
    bool AcceptsTiles(const std::vector<FileTile>& tiles, std::string& why) const override;
};
