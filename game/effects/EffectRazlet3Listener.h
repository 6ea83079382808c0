// Told of each tile a scattering burst sends across the board: the kind of
// the tile's face (0 plain, 1 flower, 2 season, any other a gold or special
// face) and the screen point where its points are to show.
#pragma once

class EffectRazlet3Listener {
public:
    virtual ~EffectRazlet3Listener() = default;
    virtual void OnRazlet(int kind, int x, int y) = 0;
};
