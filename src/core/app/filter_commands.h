#pragma once
// The filter menu's commands: the dialog (through the command host), the job behind the
// wait dialog, and the filters without dialog.
#include "app/command_table.h"
#include "filter/filter_table.h"

namespace nibora {

// Parses the filter's built-in dialog description; false when it has none or it does not
// parse (the tests read every one).
bool LoadFilterDialog(const FilterCommand& f, FilterDialogSpec& spec);

// The dialog's values, then the filter as a job; nothing when the dialog is cancelled.
void RunFilterWithDialog(CommandContext& c, const FilterCommand& f);
// The filter as a job without dialog; texture apply needs the option window's texture
// (else message 41014 and nothing runs).
void RunFilterDirect(CommandContext& c, const FilterCommand& f);
// Any filter command 10300..10320.
void RunFilterCommand(CommandContext& c, int id);

}  // namespace nibora
