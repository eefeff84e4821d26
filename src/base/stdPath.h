#pragma once
// Path texts. Game paths use backslashes; folders given on this system's
// command line use "/", so both count as separators. The base name is the text
// after the last separator, the extension the text after the base name's last ".".

#include <cstddef>
#include <string_view>

inline bool stdPath_IsSeparator(char c) { return c == '\\' || c == '/'; }

const char* stdPath_GetBaseName(const char* path);
char* stdPath_GetBaseName(char* path);
// Null when the base name has no ".".
const char* stdPath_GetExtension(const char* path);
// Appends "." and the extension when the base name has none and it fits in
// size; 1 when appended, else 0 with the path unchanged.
int stdPath_AddExtension(char* path, size_t size, const char* extension);
// Cuts the path at the base name's last "."; returns the text past the cut
// (the old extension), or null when there is no ".".
char* stdPath_StripExtension(char* path);
// Cuts the path just after the base name's last "." (the dot stays).
void stdPath_ClearExtension(char* path);
// Replaces the extension (or adds one); 0 with the path unchanged when the
// result would not fit in size.
int stdPath_ChangeExtension(char* path, size_t size, const char* extension);
// In place: drops everything up to the last ":" and separator, cuts at the
// last "."; returns the length + 1.
size_t stdPath_GetTitle(char* path);
void stdPath_CopyBaseName(char* out, size_t size, const char* path);
void stdPath_CopyDirectory(char* out, size_t size, const char* path);
void stdPath_CopyTitle(char* out, size_t size, const char* path);
// The path as this system's files are named, for a message a player or a
// modder reads: each backslash becomes "/", and a file that is there takes
// the case its folder gives it; of one not found, an extension in capitals
// after a name with small letters in it is told in small letters
// ("level01.kil"); cut to size, always terminated.
void stdPath_CopyForMessage(char* out, size_t size, const char* path);
// Folder, a backslash when the folder is not empty and does not end in a
// separator, then as much of the name as fits; always terminated. Returns 1
// when everything fit, 0 when the result was cut.
int stdPath_Join(char* out, size_t size, const char* folder, const char* name);
int stdPath_Join3(char* out, size_t size, const char* a, const char* b, const char* c);

// A name that comes from a peer, a script or a saved file, about to become
// part of a path: no "..", no "/" or "\", no drive or "::", no NUL inside,
// not empty and shorter than maxLength.
bool stdPath_IsPlainName(std::string_view name, size_t maxLength);
// A relative path that stays inside the folder it is joined to: not empty, no
// leading separator, no drive or other ":" form, no ".." element and no NUL
// inside. Names from data files, scripts and peers are held to this before
// they become paths.
bool stdPath_IsContainedPath(std::string_view path);
inline bool stdPath_IsContainedPath(const char* path) { return path && stdPath_IsContainedPath(std::string_view(path)); }
