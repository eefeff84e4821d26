#pragma once
// Modes that take an actor out of its own behaviour: majesty holds it in
// awe, fear makes it flee and call for help, a daze makes it stagger,
// mesmerism makes it trail the one who cast it, frenzy makes it fall on
// whatever is near and possession hands it to another actor. Each has an
// entry, a think and a leave; leaving returns to the default mode (or to the
// pet mode) without a target.
