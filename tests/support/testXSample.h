#pragma once
// What the whole-program tests look for on the sample's screens: the people
// by the colour of their clothes, the conversation's pane and light text.
// Every box is in screen pixels from the top left, so that the same code
// reads a 640x480 window and a wide one.

#include "support/testXDisplay.h"

// The brigand's clothes are green and the townsman's purple, lit or in the
// shadow: nothing else in the hall or the cellar is either.
bool testX_Brigand(int r, int g, int b);
bool testX_Townsman(int r, int g, int b);

// Where one colour shows in the rows above bottom (the view over the status
// bar, which has green bars of its own), if enough of it does: the pixel of
// the colour nearest the middle of the lower half of them (the middle itself
// may fall between the legs, on the floor, or on what hides part of them; what
// stands behind shows above) and the lowest row of them (near the feet).
bool testX_FindColour(const TestXScreen& s, bool (*is)(int, int, int), int bottom, int* x, int* y, int* low);

// Light text pixels in a box of the screen.
int testX_TextPixels(const TestXScreen& s, int left, int top, int right, int bottom);

// The conversation pane's grey, a shade of blue in it, in the rows above
// bottom: the answers stand on it.
int testX_PanePixels(const TestXScreen& s, int bottom);
