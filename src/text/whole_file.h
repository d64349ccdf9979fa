// Files written whole or not at all.
#ifndef KOLVADO_TEXT_WHOLE_FILE_H
#define KOLVADO_TEXT_WHOLE_FILE_H

#include <string>

namespace text {

// Writes text to path by way of path + ".partial" in the same folder, which
// is renamed over path once complete, so that path never holds half a file
// (a reader sees the old file or the new one). False with the reason in
// *error; the partial file is then removed.
bool write_whole_file(const std::string& path, const std::string& text, std::string* error);

}  // namespace text

#endif
