/*
 * Holds the data from which the host parameters are built, and proves at compile time that its
 * order agrees with the parameter list. The layout code reads the rows from first to last, while
 * other code can look one up by identifier or split a choice row's labels. The table is constant
 * data with no run-time set-up, so it can be read from any thread and during the start-up of other
 * static objects. The checks sit beside the definition because the header only declares the table,
 * and its contents can't be used in constant expressions elsewhere.
 */
#include "core/ParameterTable.h"
#include "core/ParameterText.h"

namespace lm
{
// clang-format off
// The rows in host order; each names its own position, which the checks below
// hold against the parameter list.
constexpr std::array<ParamSpec, kNumParameters> kParameterTable {{
//    index, id, name, kind, start, end, step, skew, default, text, parse, choices
    { P::delayMode, "delayMode", "Delay Mode", ParamKind::Int, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::syncMode, "syncMode", "Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr },
    { P::noteDivision, "noteDivision", "Note Div", ParamKind::Int, 0.0f, 13.0f, 1.0f, 1.0f, 5.0f, nullptr, nullptr, nullptr },
    { P::delayTime, "delayTime", "Delay Time", ParamKind::Float, 1.0f, 2000.0f, 0.1f, 0.35f, 350.0f, text::delayMsText, text::numberParse, nullptr },
    { P::feedback, "feedback", "Feedback", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 40.0f, text::percentText, text::numberParse, nullptr },
    { P::mix, "mix", "Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::saturation, "saturation", "Saturation", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::pingPong, "pingPong", "Ping Pong", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::diffShape, "diffShape", "Diff Shape", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::diffSize, "diffSize", "Diff Size", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::diffDecay, "diffDecay", "Diff Decay", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::diffDamp, "diffDamp", "Diff Damp", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::diffMix, "diffMix", "Diff Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::diffPreDelay, "diffPreDelay", "Diff Pre-Delay", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::preDelayText, text::numberParse, nullptr },
    { P::diffMode, "diffMode", "Diff Mode", ParamKind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 2.0f, nullptr, nullptr, "AMBIENT|STORM|SHATTER" },
    { P::diffHold, "diffHold", "Diff Hold", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.5f, text::holdText, text::numberParse, nullptr },
    { P::diffRelease, "diffRelease", "Diff Release", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, text::releaseText, text::numberParse, nullptr },
    { P::diffDrive, "diffDrive", "Diff Drive", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::diffSurge, "diffSurge", "Diff Surge", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::diffSense, "diffSense", "Diff Sense", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::diffDark, "diffDark", "Diff Dark", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::diffFreeze, "diffFreeze", "Diff Freeze", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::diffFreezeLen, "diffFreezeLen", "Field Length", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, "1 BAR|2 BAR|4 BAR|8 BAR" },
    { P::diffFieldMix, "diffFieldMix", "Diff Field Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::diffRain, "diffRain", "Diff Rain", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::diffLofi, "diffLofi", "Diff Lo-Fi", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::ducking, "ducking", "Ducking", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::texSwell, "texSwell", "Swell", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::texWarp, "texWarp", "Warp", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 15.0f, text::percentText, text::numberParse, nullptr },
    { P::texDarkness, "texDarkness", "Darkness", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::texCharacter, "texCharacter", "Character", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 40.0f, text::percentText, text::numberParse, nullptr },
    { P::texWidenRate, "texWidenRate", "Drop Amount", ParamKind::Float, 0.0f, 100.0f, 100.0f / 7.0f, 1.0f, 0.0f, text::dropStepsText, text::dropStepsParse, nullptr },
    { P::texFlangManual, "texFlangManual", "Flanger Manual", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 10.4f, text::percentText, text::numberParse, nullptr },
    { P::texFlangRate, "texFlangRate", "Flanger Rate", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 24.0f, text::percentText, text::numberParse, nullptr },
    { P::texFlangDepth, "texFlangDepth", "Flanger Depth", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::texFlangRes, "texFlangRes", "Flanger Res", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, text::percentText, text::numberParse, nullptr },
    { P::texBloomOpen, "texBloomOpen", "Bloom Open", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::texBloomShimmer, "texBloomShimmer", "Bloom Shimmer", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::texMix, "texMix", "Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmKey, "harmKey", "Key", ParamKind::Int, 0.0f, 11.0f, 1.0f, 1.0f, 4.0f, nullptr, nullptr, nullptr },
    { P::harmScale, "harmScale", "Scale", ParamKind::Int, 0.0f, 4.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr },
    { P::harmAmount, "harmAmount", "Resonance", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmMix, "harmMix", "Harm Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmTexture, "harmTexture", "Texture", ParamKind::Int, 0.0f, 8.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::harmTexVolume, "harmTexVolume", "Texture Volume", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::harmTexTone, "harmTexTone", "Texture Tone", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmDensity, "harmDensity", "Density", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::harmMovement, "harmMovement", "Movement", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::harmDecay, "harmDecay", "Decay", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmShimmer, "harmShimmer", "Shimmer", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelPos, "harmVowelPos", "Vowel Shape", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelDepth, "harmVowelDepth", "Vowel Depth", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelMix, "harmVowelMix", "Vowel Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelMotion, "harmVowelMotion", "Vowel Motion", ParamKind::Int, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::harmVowelMotionRate, "harmVowelMotionRate", "Motion Speed", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelMotionWidth, "harmVowelMotionWidth", "Motion Width", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 40.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelMotionHeight, "harmVowelMotionHeight", "Motion Height", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 70.0f, text::percentText, text::numberParse, nullptr },
    { P::harmVowelMotionAngle, "harmVowelMotionAngle", "Motion Angle", ParamKind::Float, 0.0f, 360.0f, 0.1f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::harmVowelMotionSpin, "harmVowelMotionSpin", "Motion Spin", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::harmTone, "harmTone", "Glide", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::outputGain, "outputGain", "Output", ParamKind::Float, -60.0f, 6.0f, 0.1f, 1.0f, 0.0f, text::outputDbText, text::numberParse, nullptr },
    { P::globalMix, "globalMix", "Mix", ParamKind::Float, 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, text::mixPercentText, text::numberParse, nullptr },
    { P::bypass, "bypass", "Bypass", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::moodClock, "moodClock", "Clock", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::moodShape, "moodShape", "Grain Shape", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::grainShapeText, nullptr, nullptr },
    { P::moodSpread, "moodSpread", "Grain Spread", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::moodDamp, "moodDamp", "Tail Damp", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::moodWidth, "moodWidth", "Tail Width", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::tailWidthText, nullptr, nullptr },
    { P::moodClockSync, "moodClockSync", "Grain Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::moodDelaySync, "moodDelaySync", "Delay Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr },
    { P::moodDirection, "moodDirection", "Direction", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::directionText, nullptr, nullptr },
    { P::moodMix, "moodMix", "Mood Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::moodLength, "moodLength", "Length", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 90.9f, text::grainLengthText, text::grainLengthParse, nullptr },
    { P::moodModify, "moodModify", "Modify", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::modifyPitchText, nullptr, nullptr },
    { P::moodTimeRev, "moodTimeRev", "Reverb Size", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, nullptr, nullptr, nullptr },
    { P::moodTimeDly, "moodTimeDly", "Delay Time", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 61.7f, nullptr, nullptr, nullptr },
    { P::moodTimePit, "moodTimePit", "Pitch Chunk", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::moodAmtRev, "moodAmtRev", "Reverb Decay", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, nullptr, nullptr, nullptr },
    { P::moodAmtDly, "moodAmtDly", "Delay Feedback", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 44.5f, nullptr, nullptr, nullptr },
    { P::moodAmtPit, "moodAmtPit", "Pitch Speed", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, nullptr, nullptr, nullptr },
    { P::moodWetMode, "moodWetMode", "Wet Mode", ParamKind::Int, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::moodMode, "moodMode", "Mood Mode", ParamKind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, "MOOD|CHOP" },
    { P::chopSize, "chopSize", "Chop", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::chopDensity, "chopDensity", "Density", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::chopShuffle, "chopShuffle", "Shuffle", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.2f, nullptr, nullptr, nullptr },
    { P::chopRepeat, "chopRepeat", "Repeat", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 19.5f, nullptr, nullptr, nullptr },
    { P::chopFlip, "chopFlip", "Reverse", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.3f, nullptr, nullptr, nullptr },
    { P::chopGate, "chopGate", "Gate", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::chopGrain, "chopGrain", "Grain", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::chopDepth, "chopDepth", "Sweep Depth", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, nullptr, nullptr, nullptr },
    { P::chopTexture, "chopTexture", "Grain Texture", ParamKind::Float, 15.0f, 80.0f, 0.5f, 1.0f, 44.5f, nullptr, nullptr, nullptr },
    { P::chopSpray, "chopSpray", "Grain Spray", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 52.8f, nullptr, nullptr, nullptr },
    { P::chopBlend, "chopBlend", "Grain Blend", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::chopGrid, "chopGrid", "Chop Grid", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, "1/4|1/8|1/8T|1/16" },
    { P::moodTone, "moodTone", "Tone", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::toneHzText, text::toneHzParse, nullptr },
    { P::bypassDelay, "bypassDelay", "Bypass Delay", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::bypassDiffusion, "bypassDiffusion", "Bypass Diffusion", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::bypassTexture, "bypassTexture", "Bypass Texture", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::bypassHarmonic, "bypassHarmonic", "Bypass Harmonic", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr },
    { P::bypassMood, "bypassMood", "Bypass Mood", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::driftMode, "driftMode", "Drift Mode", ParamKind::Int, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr },
    { P::driftRange, "driftRange", "Drift Range", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::driftRate, "driftRate", "Drift Rate", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 25.0f, text::percentText, text::numberParse, nullptr },
    { P::driftGravity, "driftGravity", "Drift Gravity", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.8f, text::percentText, text::numberParse, nullptr },
    { P::driftPilot, "driftPilot", "Drift Pilot", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::driftStep1, "driftStep1", "Drift Step 1", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 40.8f, text::percentText, text::numberParse, nullptr },
    { P::chopMix, "chopMix", "Chop Mix", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::chopWetMode, "chopWetMode", "Chop Wet Mode", ParamKind::Int, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, nullptr, nullptr, nullptr },
    { P::chopDamp, "chopDamp", "Chop Tail Damp", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, text::percentText, text::numberParse, nullptr },
    { P::chopWidth, "chopWidth", "Chop Tail Width", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::chopTimeRev, "chopTimeRev", "Chop Reverb Size", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
    { P::chopTimeDly, "chopTimeDly", "Chop Delay Time", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 61.7f, text::percentText, text::numberParse, nullptr },
    { P::chopTimePit, "chopTimePit", "Chop Pitch Chunk", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, text::percentText, text::numberParse, nullptr },
    { P::chopAmtRev, "chopAmtRev", "Chop Reverb Decay", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 20.0f, text::percentText, text::numberParse, nullptr },
    { P::chopAmtDly, "chopAmtDly", "Chop Delay Feedback", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 44.5f, text::percentText, text::numberParse, nullptr },
    { P::chopAmtPit, "chopAmtPit", "Chop Pitch Speed", ParamKind::Float, 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, text::percentText, text::numberParse, nullptr },
}};
// clang-format on

namespace
{
    // Compares two C strings character by character, so that it can run inside a static_assert,
    // where the C library's strcmp is not usable as a constant expression. Both pointers must be
    // non-null and end in a zero character. The comparison respects letter case, as the lookup by
    // identifier does.
    constexpr bool sameText (const char* a, const char* b) noexcept
    {
        // Only a's end needs testing: if b ends first, its zero differs from a's character and the
        // second condition stops the loop. Neither string is therefore read past its terminator.
        while (*a != '\0' && *a == *b)
        {
            // Both pointers move together and so stay at the same offset. The step is within
            // bounds because the loop condition has just shown that neither stands on its
            // terminator.
            ++a;
            ++b;
        }
        // The loop stops at a's end or at the first difference, and one last comparison tells the
        // two apart. For "mix" against "mix" both stand on the terminator and the result is true.
        // For "diffFreeze" against "diffFreezeLen" a has ended while b stands on 'L', so a mere
        // prefix does not count as equal. For "moodMode" against "moodMix" it compares 'o' with
        // 'i' and gives false.
        return *a == *b;
    }

    // Row i carries index i and the identifier of P:: position i.
    constexpr bool rowsMatchTheParameterList() noexcept
    {
        // The table and this loop share the same count, so every row is visited. A surplus row is
        // already an error in the array's initialiser. A row too few would compile there, since
        // the array fills its end with zeroed rows, and it is this loop that catches it.
        for (int i = 0; i < kNumParameters; ++i)
        {
            // The index is tested before the identifier, and that order matters. A zero-filled row
            // at the end has index 0 and a null identifier; its index already differs from i, so
            // the || stops before sameText could read through the null pointer. Testing both also
            // catches a row whose position was corrected but whose identifier was left behind, as
            // happens easily when a row is copied.
            const auto& row = kParameterTable[(std::size_t) i];
            if (row.index != i || ! sameText (row.id, kHostParameterIds[i]))
                return false;
        }
        // Reached only when each row has passed. From then on position and row are
        // interchangeable: kParameterTable[P::mix] is the row of "mix", and no search is needed
        // where the position is known.
        return true;
    }
    // Swapping two rows, or adding an entry to the parameter list without its row here, stops the
    // build at this point. Only index and identifier are covered. Names, kinds, ranges, defaults
    // and text functions are not compared with anything, so a change to them needs checking by
    // hand. For a choice row that includes keeping end at the number of labels minus one, as in
    // diffMode, with end 2 and three labels.
    static_assert (rowsMatchTheParameterList(), "a parameter table row is out of step with P:: (dsp/ParamList.h)");
}

// Finds a row by its identifier and not by its display name, because names repeat: "Mix" belongs
// to mix, texMix and globalMix. The result points into the table itself, so it stays valid for the
// life of the program and the caller must not delete it. Callers have to test for nullptr before
// using it.
const ParamSpec* findParamSpec (juce::StringRef id) noexcept
{
    // A linear search that compares text in up to 116 rows. Code that already has the P:: position
    // can index the table directly instead. The loop variable must remain a reference: with a
    // copy, the address returned would be that of a local that is gone after the return.
    for (auto& p : kParameterTable)
        if (id == juce::StringRef (p.id))
            return &p;
    // The match is exact, including letter case, so "DelayTime" ends up here although "delayTime"
    // is a row.
    return nullptr;
}

// Splits the label string of a choice row into the list the JUCE choice parameter is built from. A
// label's place in the list is the value of that choice, so inserting or reordering labels changes
// what a stored choice value selects. A new array is built on each call, which allocates memory,
// so this belongs in set-up code and not in the audio callback.
juce::StringArray choiceLabels (const ParamSpec& spec)
{
    // The bar is the only separator, so a label may contain spaces or slashes: "1 BAR|2 BAR|4
    // BAR|8 BAR" gives four labels. For chopGrid, "1/4|1/8|1/8T|1/16" becomes indices 0 to 3 and
    // the default of 1 selects "1/8". Rows of other kinds have a null label string, which must not
    // reach the tokeniser; they give an empty list.
    return spec.choices != nullptr ? juce::StringArray::fromTokens (spec.choices, "|", {})
                                   : juce::StringArray {};
}
}
