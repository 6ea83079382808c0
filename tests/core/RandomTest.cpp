/*
 * Compares the generator draw by draw with std::mt19937, whose outputs serve as the reference once
 * the top bit is masked off. Both sides must be seeded alike and drawn from equally often, or
 * later comparisons are out of step. The tests of the free functions share one global generator,
 * so they seed it first; its initial state is checked on a copy taken at startup.
 */
#include "core/MTRandom.h"

#include <gtest/gtest.h>

#include <random>

using namespace Korvo;

namespace {

// Taken while static objects are built, before any test draws from it.
const MTRandom kGlobalAtStart = gRandom;

// Keeps the low 31 bits, so the result is never negative and fits an int.
int Reference(std::mt19937& gen)
{
    return static_cast<int>(gen() & 0x7FFFFFFFu);
}

void ExpectReferenceSequence(MTRandom& r, uint32_t seed, int draws)
{
    std::mt19937 gen(seed);
    for (int i = 0; i < draws; ++i)
        ASSERT_EQ(r.Next(), Reference(gen)) << "draw " << i << " of seed " << seed;
}

} // namespace

TEST(MTRandom, MatchesReferenceMt19937WithTopBitCleared)
{
    // Several thousand draws cross many regenerations of the 624 words.
    for (uint32_t seed : {4357u, 5489u, 1u, 0xFFFFFFFFu, 123456789u}) {
        // 5000 draws use up the 624 words about eight times.
        MTRandom r(seed);
        ExpectReferenceSequence(r, seed, 5000);
    }
}

TEST(MTRandom, FirstValuesForSeed5489)
{
    // The reference generator's first outputs for its default seed, top bit
    // dropped (3499211612 -> 1351727964, 3890346734 -> 1742863086 ...).
    MTRandom r(5489);
    const int expected[] = {1351727964, 581869302, 1742863086, 1438850937, 545404204};
    for (int e : expected)
        EXPECT_EQ(r.Next(), e);
}

TEST(MTRandom, ReseedRestartsTheSequence)
{
    // 1000 draws stop 376 words into the second block, so the reseed must also discard a partly
    // used block.
    MTRandom r(5489);
    for (int i = 0; i < 1000; ++i)
        r.Next();
    r.Seed(4357);
    ExpectReferenceSequence(r, 4357, 700);
}

TEST(MTRandom, SeedZeroCountsAs4357)
{
    MTRandom zero(0);
    MTRandom def;
    std::mt19937 gen(4357);
    for (int i = 0; i < 1300; ++i) {
        const int want = Reference(gen);
        ASSERT_EQ(zero.Next(), want) << i;
        ASSERT_EQ(def.Next(), want) << i;
    }
}

TEST(GlobalRandom, StartsSeededWith4357)
{
    // Drawing changes the generator, so the constant snapshot is copied first.
    MTRandom copy = kGlobalAtStart;
    ExpectReferenceSequence(copy, 4357, 2000);
}

TEST(GlobalRandom, FreeFunctionsDrawFromTheGlobalGenerator)
{
    SeedRandom(5489);
    std::mt19937 gen(5489);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Rand(), Reference(gen));

    SeedRandom(0);
    std::mt19937 gen0(4357);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Rand(), Reference(gen0));
}

TEST(GlobalRandom, RandIntIsTheNextValueModuloRange)
{
    SeedRandom(777);
    std::mt19937 gen(777);
    for (int range : {1, 2, 3, 7, 100, 1 << 30}) {
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(RandInt(range), Reference(gen) % range) << range;
    }
}

TEST(GlobalRandom, RandIntOfZeroGivesZeroAndStaysInStep)
{
    SeedRandom(31);
    std::mt19937 gen(31);
    EXPECT_EQ(RandInt(0), 0);
    // A range of 0 still uses up one draw, so the reference skips one as well.
    Reference(gen);
    EXPECT_EQ(Rand(), Reference(gen));
}

TEST(GlobalRandom, RandFloatScalesIntoTheClosedRange)
{
    SeedRandom(2024);
    std::mt19937 gen(2024);
    for (int i = 0; i < 5000; ++i) {
        // The largest draw, 2147483647, divides to exactly 1.0, which is why the upper bound is
        // included.
        const int v = Reference(gen);
        const float f = RandFloat(1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_FLOAT_EQ(f, static_cast<float>(v / 2147483647.0));
    }
    SeedRandom(2024);
    for (int i = 0; i < 2000; ++i) {
        const float f = RandFloat(640.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 640.0f);
    }
}
