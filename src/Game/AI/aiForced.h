#pragma once
// Modes that take an actor out of its own behaviour: fear makes it flee and
// call for help, frenzy makes it fall on whatever is near. Each has an
// entry, a think and a leave; leaving returns to the default mode (or to the
// pet mode) without a target.

// Mind flag bits of a class.
constexpr unsigned AIMIND_NOFEAR = 0x1;
