// A plain 2D vector of floats.
#pragma once

#include <cmath>

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    float Length() const { return std::sqrt(x * x + y * y); }
    // The unit vector of the same direction; the vector itself when its
    // length is 0.
    Vector2 Normalize() const
    {
        const float length = Length();
        if (length == 0.0f)
            return *this;
        return {x / length, y / length};
    }
};
