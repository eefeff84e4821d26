#pragma once
// AI events: what one actor's AI tells the AI of every other actor within a
// radius, and the receivers' reactions. Events are not queued: each
// broadcast collects its receivers with a query of its own and reacts at
// once, so nested broadcasts do not disturb each other.

#include <cstdint>

enum : uint32_t {
    AIEVENT_ALARM = 1,
    AIEVENT_FRENZY = 2,
    AIEVENT_ATTACKED = 3,
    AIEVENT_DAMAGED = 4,
    AIEVENT_KILLED = 5,
    AIEVENT_FEDUPON = 6,
    AIEVENT_MAKEWAY = 7,
    AIEVENT_ATTACKING = 9,
    AIEVENT_CASTHEAL = 10,
    AIEVENT_CASTBUFF = 11,
    AIEVENT_CASTATTACK = 12,
    AIEVENT_CASTOTHER = 13,
    AIEVENT_HOSTILE = 14,
};

// Broadcasts nest (a reaction may broadcast in turn); beyond this depth a
// broadcast reaches nobody, so a ring of reactions cannot run away.
constexpr uint32_t AIEVENT_MAXDEPTH = 8;
