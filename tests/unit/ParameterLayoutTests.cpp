/*
 * Pins a fresh processor's parameter count, so adding or removing one fails.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
TEST (ParameterLayout, Count) { LarkmoorAudioProcessor p; EXPECT_EQ (p.getParameters().size(), 116); }
