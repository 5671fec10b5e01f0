#include <gtest/gtest.h>
#include "dsp/common/LinearSmoother.h"
#include "dsp/common/SharedTable.h"

TEST (LinearSmoother, RampRules)
{
    lm::LinearSmoother s;
    lm::settleSmoother (s, 44100.0, 0.2, 0.75f);
    EXPECT_EQ (s.getRampLength(), 8820);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.next(), 0.75f);

    s.setTarget (1.75f);
    float v = 0.0f;
    for (int i = 0; i < 8819; ++i)
        v = s.next();
    EXPECT_LT (v, 1.75f);
    EXPECT_EQ (s.next(), 1.75f);   // the last step lands exactly
    EXPECT_EQ (s.next(), 1.75f);

    // A target approximately equal to the current target restarts nothing.
    s.setTarget (1.75f + 1.0e-8f);
    EXPECT_FALSE (s.isSmoothing());

    // A zero rate gives a ramp of zero steps: the value jumps.
    lm::LinearSmoother z;
    lm::settleSmoother (z, 0.0, 0.05, 2.0f);
    z.setTarget (3.0f);
    EXPECT_EQ (z.next(), 3.0f);
}

TEST (LinearSmoother, RetargetStartsFromTheCurrentValue)
{
    lm::LinearSmoother s;
    lm::settleSmoother (s, 100.0, 0.1, 0.0f);   // 10 steps
    s.setTarget (10.0f);
    for (int i = 0; i < 5; ++i)
        s.next();
    EXPECT_FLOAT_EQ (s.getCurrent(), 5.0f);
    s.setTarget (0.0f);
    EXPECT_FLOAT_EQ (s.next(), 4.5f);
}

TEST (LinearSmoother, SnapTakesOnlyTheNextTargetAtOnce)
{
    lm::LinearSmoother s (1.0f);
    s.reset (100.0, 0.1);   // 10 steps
    s.snapToNextTarget();
    s.setTarget (0.0f);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_FLOAT_EQ (s.next(), 0.0f);

    s.setTarget (1.0f);     // later targets ramp again
    EXPECT_TRUE (s.isSmoothing());
    EXPECT_FLOAT_EQ (s.next(), 0.1f);
}

TEST (SharedTable, StoresAndReadsWholeTables)
{
    lm::SharedTable<int, 5> t ({ 3, 2, 4, 0, 1 });
    std::array<int, 5> copy {};
    EXPECT_TRUE (t.tryLoadConsistent (copy));
    EXPECT_EQ (copy, (std::array<int, 5> { 3, 2, 4, 0, 1 }));
    const auto before = t.serial();
    t.set (0, 9);
    EXPECT_NE (t.serial(), before);
    EXPECT_EQ (t.get (0), 9);
    EXPECT_EQ (t.get (7), 0);
}

TEST (LinearSmoother, AdvancingTogetherGivesTheValuesOfThatManySteps)
{
    // Ramps that end before, at and after the steps, one at rest and one
    // that jumped: each lands where the same number of next() calls puts it.
    auto make = [] (float from, float to, double rate)
    {
        lm::LinearSmoother s;
        lm::settleSmoother (s, rate, 0.1, from);
        s.setTarget (to);
        return s;
    };
    for (int steps : { 0, 1, 7, 99, 100, 101, 250 })
    {
        std::array<lm::LinearSmoother, 5> a { make (0.1f, 0.9f, 1000.0), make (0.3f, -0.2f, 370.0), make (0.5f, 0.5f, 1000.0),
                                              make (0.2f, 0.7f, 0.0), make (1.0f / 3.0f, 0.0f, 2010.0) };
        auto b = a;
        std::array<lm::LinearSmoother*, 5> all { &a[0], &a[1], &a[2], &a[3], &a[4] };
        lm::LinearSmoother::advanceTogether (all, steps);
        for (auto& s : b)
            for (int i = 0; i < steps; ++i)
                s.next();
        for (size_t k = 0; k < a.size(); ++k)
        {
            EXPECT_EQ (a[k].isSmoothing(), b[k].isSmoothing()) << steps << " " << k;
            EXPECT_EQ (a[k].getCurrent(), b[k].getCurrent()) << steps << " " << k;
            EXPECT_EQ (a[k].next(), b[k].next()) << steps << " " << k;
        }
    }
}
