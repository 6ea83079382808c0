// The collection-swap layout (game type 1, "GameSwapColl"): instead of
// removing a matching pair, the player exchanges the faces of two plain
// tiles. The exchange is allowed when it puts a face next to a tile of the
// same face, and such neighbouring tiles (a collection) then leave the board.
// Tiles left without any neighbour are taken away with a partner of their
// face. The level is cleared when two tiles or fewer are left.
//
// Neighbours stand on one layer, side by side or one above the other on the
// grid, allowing a half-cell offset; only active plain tiles count.
#pragma once

#include "game/layout/Layout.h"

#include <vector>

class LayoutSwapColl_t : public Layout_t {
public:
    // The deal tries this many times to give every tile a face with no two
    // matching neighbours and a move.
    static constexpr int kSwapDealAttempts = 51;
    // The move list stops once it holds this many moves.
    static constexpr int kMaxListedMoves = 21;

    LayoutSwapColl_t() = default;

    void GetMatchesForSelected(std::vector<LayoutItem*>& out) override;
    // Deals faces in equal couples spread out from two seeds, repairs
    // matching neighbours, and tries again until no two neighbours match and
    // a move exists. After the last attempt the deal stands only when every
    // tile has a face and a move exists (or none was asked for); otherwise
    // the faces are put back as they were and the deal reports failure.
    bool Deal(bool requireMove) override;
    void MouseMove(int x, int y) override;
    bool FacesMatch(int a, int b, bool areFaces) override;
    // The possible exchanges: for two equal uncovered faces a and b, a with
    // an uncovered neighbour of b. At most 21, in random order.
    void RebuildPairs() override;
    bool CanRemovePair(int a, int b) override;
    bool IsCleared() override;
    void ApplySwap() override;
    void ApplyChangeDone() override;
    void RemoveSelectedPair() override;
    bool IsSelectable(int index) override;
    void OnItemEffectDone(int k) override;
    bool IsBlocked(LayoutItem* item, int index) override;
    // An exchange needs three uncovered plain tiles, two of them neighbours:
    // two of one face and a neighbour of one of them to exchange with.
    bool ShuffleCanGiveMove() override;
    void ApplyChange() override;

    // --- Neighbours and faces ----------------------------------------------------
    bool AreNeighbours(int a, int b) const;
    // The active plain neighbours of tile i, in index order.
    std::vector<int> NeighboursOf(int i) const;
    // Those of them without a face.
    std::vector<int> FacelessNeighboursOf(int i) const;
    // The faces of the listed tiles that have one.
    std::vector<int> FacesOf(const std::vector<int>& tiles) const;
    // One of the listed tiles that matches tile i by the usual rule, at
    // random; false when none does.
    bool PickMatchingTile(int i, const std::vector<int>& list, int& out);
    // Takes each active plain tile that has no neighbour off the board with
    // the first other tile of its face, recording both; appends them to out.
    void RemoveIsolated(std::vector<int>& out);
    // The first candidate face that matches no face around either tile; 0
    // when none is left.
    int FreshFace(const std::vector<int>& aroundX, const std::vector<int>& aroundY,
                  const std::vector<int>& candidates);

    // --- The move cascade --------------------------------------------------------
    // Collections after the moves of a step have landed, then the next step.
    void CollectAfterMoves();
    // Moves every tile without neighbours next to the nearest tile that has
    // some and does not match it.
    void StartMoves();

    std::vector<LayoutSwapMove> mMoves;
    int mFinishedMoves = 0;
    // Set by CanRemovePair: a neighbour of the second tile that matches the
    // first, and a neighbour of the first that matches the second (-1 none).
    int mTarget1 = -1;
    int mTarget2 = -1;
    // The face table, shuffled, used by the deal.
    std::vector<int> mSwapFaces;

private:
    // Tells the listener of the tiles collections took and of the tiles that
    // then stood alone and left with a partner (both lists in the first).
    void TellCollections(const std::vector<int>& collected, const std::vector<int>& isolated);
    // Whether an active plain tile has a neighbour matching it by the usual rule.
    bool HasMatchingNeighbour(int i);
    // One attempt of the deal's filling; false when it had to stop.
    bool FillGroups(std::vector<std::vector<int>>& groups);
    // Spreads equal-face couples outwards from a and b; false when no fresh
    // face was left for a couple (the attempt ends there).
    bool FillFrom(int a, int b);
    // Gives new faces to neighbours that match, with a couple of another
    // face of their group.
    void Repair(const std::vector<std::vector<int>>& groups);
    bool RepairWith(int p, int q, int r, int s);
    bool Accepted(bool requireMove);

    // A change is waiting for ApplyChangeDone.
    bool mChangePending = false;
};
