#include "Game/Net/netGame.h"

NetGame netGame;
