// Where the great-tree game draws its random numbers: the framework's
// generator in the game, a scripted one in tests.
#pragma once

#include "core/MTRandom.h"

class GreatTreeRandom {
public:
    virtual ~GreatTreeRandom() = default;
    // 0 ... range - 1 (0 for a range of 0 or below).
    virtual int RandInt(int range) { return Korvo::RandInt(range); }
    // 0 ... 2,147,483,647.
    virtual int Rand() { return Korvo::Rand(); }
    // 0 ... range.
    virtual float RandFloat(float range) { return Korvo::RandFloat(range); }
};
