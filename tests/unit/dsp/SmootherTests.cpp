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
