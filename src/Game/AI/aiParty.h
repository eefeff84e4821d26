#pragma once
// The AI of actors that hunt no enemies of their own: party members the
// player is not steering (their place in a formation behind the current
// player, enemies sought in the attack stance, the call to arms), townsfolk
// walking between the world's interest points, fliers, and pets that follow
// the master who dominates them.
