#pragma once
// Cheap distance estimates from the absolute components, largest first.

float mathFast_Distance2Half(float x, float y);           // max + min / 2
float mathFast_Distance2Quarter(float x, float y);        // max + min / 4
float mathFast_Distance2ThreeEighths(float x, float y);   // max + 3/8 min
float mathFast_Distance2Max(float x, float y);            // larger of max and 7/8 max + min

float mathFast_Distance3Half(float x, float y, float z);  // max + mid / 2 + min / 2
float mathFast_Distance3A(float x, float y, float z);     // max + 5/16 mid + min / 2
float mathFast_Distance3B(float x, float y, float z);     // max + 11/32 mid + min / 2
