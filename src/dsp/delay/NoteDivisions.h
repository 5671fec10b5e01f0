#pragma once

#include <array>
#include <cstddef>

namespace lm
{
// Note lengths a synced time can lock to, in beats (quarter notes). The
// DELAY engine, the MOOD engine and the Mood page share this table. The
// triplet lengths are stored rounded, as listed.
struct NoteDivision
{
    const char* label;
    float beats;
};

constexpr int kNumNoteDivisions = 14;
constexpr int kDefaultNoteDivision = 5;   // "1/4"

// clang-format off
constexpr std::array<NoteDivision, kNumNoteDivisions> noteDivisions {{
    { "1/1",   4.0f    },
    { "1/2d",  3.0f    },
    { "1/2",   2.0f    },
    { "1/2t",  1.333f  },
    { "1/4d",  1.5f    },
    { "1/4",   1.0f    },
    { "1/4t",  0.6667f },
    { "1/8d",  0.75f   },
    { "1/8",   0.5f    },
    { "1/8t",  0.3333f },
    { "1/16d", 0.375f  },
    { "1/16",  0.25f   },
    { "1/16t", 0.1667f },
    { "1/32",  0.125f  },
}};
// clang-format on

// The length in beats of division `index`; an index outside the table uses "1/4".
constexpr float noteDivisionBeats (int index) noexcept
{
    return noteDivisions[(std::size_t) (index >= 0 && index < kNumNoteDivisions ? index : kDefaultNoteDivision)].beats;
}
}
