// The pollen the winged pointer carries: up to ten balls trailing below the
// pointer, all of one colour. The head is the pointer; each ball eases
// toward its place under the head, the further down the chain the lazier.
#pragma once

#include <array>
#include <cstddef>

struct PollenBall {
    float x = 0.0f;
    float y = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    bool visible = false;
};

class PollenChain {
public:
    static constexpr int kBalls = 10;
    static constexpr int kBlue = 0;
    static constexpr int kYellow = 1;
    static constexpr int kNoColour = 2;
    // The head before the pointer has moved.
    static constexpr float kNoHead = -1000.0f;
    // Pixels between two balls' places.
    static constexpr float kSpacing = 15.0f;

    // The pointer moved to (x, y): the first move sets the balls in place;
    // later ones drag each ball less the further it hangs.
    void Follow(float x, float y);
    // One update: every ball moves a twentieth of the way to its place.
    void Ease();
    // One more pollen of the chain's colour (capped at capacity); true when
    // the chain is full.
    bool AddOne();
    // Nothing carried, no colour, no ball shown.
    void Reset();
    bool IsFull() const { return amount >= capacity; }
    // The part of a jar this load fills, a jar taking `portions` full loads.
    float Share(int portions) const { return amount / capacity / static_cast<float>(portions); }

    float amount = 0.0f;
    float headX = kNoHead;
    float headY = kNoHead;
    float dy = 0.0f;
    float dx = 0.0f;
    float capacity = static_cast<float>(kBalls);
    std::array<PollenBall, kBalls> balls{};
    int colour = kNoColour;
};
