// Writes the test matches' pages into a folder, for the browser test:
//   page_sample FOLDER
// full.html (a whole match), empty.html (nothing kicked), names.html (the
// whole match between teams whose names are markup).
#include <cstdio>
#include <string>

#include "page/page.h"
#include "page_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_sample FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char* file;
    page::Match match;
  } pages[] = {
      {"full.html", page_fixture::full_match()},
      {"empty.html", page_fixture::empty_match()},
      {"names.html", page_fixture::full_match(page_fixture::kHostileLeft, page_fixture::kHostileRight)},
  };
  for (const auto& p : pages) {
    std::string error;
    if (!page::write_page(p.match, folder + "/" + p.file, &error)) {
      std::fprintf(stderr, "page_sample: cannot write %s/%s: %s\n", folder.c_str(), p.file, error.c_str());
      return 1;
    }
  }
  return 0;
}
