#pragma once
// The party members' own AI: a member the player is not steering keeps its
// place in a formation behind the current player, seeks enemies in the
// attack stance and tends to its own health.
