#pragma once

namespace lm
{
// One stereo sample between engines.
struct Frame
{
    float l = 0.0f, r = 0.0f;
};
}
