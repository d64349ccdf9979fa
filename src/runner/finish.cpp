// The end of a run, live or replayed.
#include "runner/finish.h"

#include <cstdio>
#include <string>

#include "page/page.h"

// Closes a run by passing one statistics view through each output in turn. The view comes from the
// exact statistics when they exist, else from the classic ones, and is completed with the log's
// counts or the live player types before the export, the page and before_close read it. The dump
// and the pass log close last, so before_close still runs with both open.
void finish_run(TCore* core, const Finish_Steps& steps) {
  core->log_world_summary();
  Statistics_View view;
  if (core->exact_sbe != nullptr) {
    core->exact_sbe->log_report(true);
    view = statistics_view(*core->exact_sbe);
  } else {
    core->sbe->log_report(true);
    view = statistics_view(*core->sbe);
  }
  view.log = steps.log_counts;
  // Live, the types are the ones our players were given and the ones
  // identified for the opponents; a replay takes the game log's.
  Player_Types live_types;
  // The view keeps only a pointer to live_types, which is therefore declared outside this block:
  // it must live until before_close has run.
  if (view.log == nullptr) {
    live_types.present = true;
    live_types.source = "our players' types as the server confirmed them; the opponents' as the coach identified them";
    const int ours = core->info->side == side_left ? 0 : 1;
    for (int u = 1; u <= figures::kCountPlayers; ++u) {
      const int our_type = core->info->teammates[u].player_type;
      const int their_type = core->follows_types() ? core->opponent_types.type_of(u) : -1;
      // One bit stands for each type, so type 5 of player 7 sets 1 << 5 = 32 at index 6. The range
      // check drops the unknown type -1 and keeps the shift within 64 bits.
      if (our_type >= 0 && our_type < 64) live_types.played[ours][u - 1] = 1ull << our_type;
      if (their_type >= 0 && their_type < 64) live_types.played[1 - ours][u - 1] = 1ull << their_type;
    }
    view.types = &live_types;
  }
  const std::string folder = steps.folder;
  // The export runs even when no page is wanted; if it fails, the page is skipped.
  if (export_statistics(view, core, *core->info, steps.folder) && steps.page) {
    // In the working folder the page is named as it is.
    const std::string page_path = folder == "." ? std::string(page::kPageFile) : folder + "/" + page::kPageFile;
    std::string error;
    const bool written = page::write_match_page(view, *core, *core->info, folder, &error);
    if (steps.say_page) {
      const std::string line = written ? "Match page written: " + page_path
                                       : "Match page not written: cannot write " + page_path + ": " + error;
      core->rlog(line.c_str(), true);
    }
    if (!written) {
      std::fprintf(stderr, "coach: cannot write %s: %s\n", page_path.c_str(), error.c_str());
      core->note_output_failure(page_path, error);
    }
  }
  core->types.write_report(steps.folder);
  core->report_stamina(steps.folder);
  if (core->follows_types()) core->report_opponent_types(steps.folder);
  if (steps.before_close) steps.before_close(view);
  core->close_world_dump();
  core->close_pass_log();
}
