// The one case-insensitive ordering of names, and cutting texts to fit fields.
#pragma once

#include <cstddef>

class CTxElement;

// Lower-cased copies (at most 255 characters each) compared as signed bytes: -1, 0 or 1. A longer text
// that agrees with a shorter one over its length orders after it.
long CompareNoCase(const char *a, const char *b);

// At most n (up to 511) characters of text into destination, which holds at least n + 1. A text longer
// than n is cut at its last blank among the first n, unless its n-th character is itself a blank.
void TruncateAtBlank(char *destination, const char *text, long n);

// The text, shortened at blanks until its drawn width with the template's style (plus the template's
// text origin) is at most maxWidth, into destination (destinationSize bytes). The characters kept.
long FitTextToWidth(CTxElement *textTemplate, char *destination, const char *text, long maxWidth,
                    size_t destinationSize = 512);
