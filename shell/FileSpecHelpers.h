// Small operations on file specs that every document, import and export command uses: leaf names,
// extensions, folders and existence.
//
// A name ends at the last separator, and the separators are those any stored path may use: '\', '/',
// ':' and the application-relative '|'. An extension is a '.' inside the leaf name only, so a folder
// called "My.Shows" never loses its tail to a new extension.
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstddef>
#include <string>

// The part of the path after its last separator (the whole path when it has none), cut to fit `out`.
void LeafName(const CFileSp &spec, char *out, size_t outSize);
std::string LeafName(const CFileSp &spec);

// Volume, folder number and path text all equal, the text compared exactly.
bool SameFileSpec(const CFileSp &a, const CFileSp &b);

// True when a regular file is there: a folder, a FIFO or a device counts as missing.
bool FileExists(const CFileSp &spec);

// The target's leaf name becomes the source's. 0; 2 when the result would not fit.
long ReplaceLeafName(CFileSp &target, const CFileSp &source);
long SetLeafName(CFileSp &spec, const char *name);

// Replaces the leaf name's text from its last '.' by `extension` (which carries its own '.'); a leaf with
// no '.' gets it appended. 0; 2 when the result would not fit (the file spec is left as it was).
long ReplaceExtension(CFileSp &spec, const char *extension);

// `out` := spec with its path cut after the last separator, unless that separator already ends the path;
// a path with no separator names a file in the application folder, whose folder is the empty text. 0.
long FolderOfSpec(CFileSp &out, const CFileSp &spec);

// Where the leaf name starts in a path text.
size_t LeafStart(const char *path);
