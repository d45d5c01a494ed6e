/*
 * Runs filters on the current layer as jobs of the command host. RunFilterCommand looks up the id,
 * ignores unknown ones and takes the direct or the dialog route; both do nothing without a current
 * layer and end in RunJob, which passes the job's result to FinishFilter.
 */
#include "app/filter_commands.h"

#include "session/filter_session.h"

namespace nibora {
namespace {

void RunJob(CommandContext& c, const FilterCommand& f, const FilterValues& values) {
    CanvasState& s = c.state;
    // The job captures references to the caller's locals, values among them, so the host must not
    // return before the job has ended.
    const int result = c.host.RunJob([&s, &f, &values](Progress& p) { return ApplyFilter(s, f, values, p); });
    FinishFilter(s, result);
}

}  // namespace

bool LoadFilterDialog(const FilterCommand& f, FilterDialogSpec& spec) {
    return f.resource != 0 && ParseFilterDialog(FilterDialogResource(f.resource), spec);
}

void RunFilterWithDialog(CommandContext& c, const FilterCommand& f) {
    CanvasState& s = c.state;
    FilterDialogSpec spec;
    if (!s.doc.currentLayer || !LoadFilterDialog(f, spec)) return;
    FilterValues values = DefaultFilterValues(spec, s.doc.dpi, s.doc.currentIndex);
    if (!c.host.AskFilterValues(f, spec, values)) return;
    // Limits the answers before the job sees them, whatever the host's dialog let through.
    ClampFilterValues(spec, s.doc.layers.Count(), values);
    RunJob(c, f, values);
}

void RunFilterDirect(CommandContext& c, const FilterCommand& f) {
    CanvasState& s = c.state;
    if (!s.doc.currentLayer) return;
    if (f.command == kTextureApplyCommand && s.textureImage.Empty()) {
        c.host.ShowMessage(41014);
        return;
    }
    RunJob(c, f, FilterValues{});
}

void RunFilterCommand(CommandContext& c, int id) {
    const FilterCommand* f = FindFilterCommand(id);
    if (!f) return;
    if (f->kind == FilterKind::Direct) {
        RunFilterDirect(c, *f);
    } else {
        RunFilterWithDialog(c, *f);
    }
}

}  // namespace nibora
