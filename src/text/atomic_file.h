// Whole-or-nothing file writes: a reader of the file sees either its old
// contents (or no file) or the whole new text, never a part of it.
#ifndef KOLVADO_TEXT_ATOMIC_FILE_H
#define KOLVADO_TEXT_ATOMIC_FILE_H

#include <string>

// Writes text to path through path + ".partial" and a rename over path.
// On failure the partial file is removed, path is left as it was, and
// *error receives the reason (strerror's words); false.
bool write_whole_file(const std::string& path, const std::string& text, std::string* error);

#endif
