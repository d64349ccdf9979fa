// The style sheet and the drawing script of the match page, written into
// every page.
#ifndef KOLVADO_PAGE_PAGE_ASSETS_H
#define KOLVADO_PAGE_PAGE_ASSETS_H

namespace page {

extern const char* const kPageStyle;
extern const char* const kPageScript;

}  // namespace page

#endif
