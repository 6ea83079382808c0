// Scores add up without overflowing. A player file may hold any score (one
// damaged or edited by hand), and a level's points, its time bonus and the
// total are added to it: a sum past the largest int stays at the largest,
// one below the smallest at the smallest, rather than wrapping round.
#pragma once

#include <climits>
#include <cstdint>

inline int AddScores(int a, int b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}
