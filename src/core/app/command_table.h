#pragma once
// The program's commands in one table: the main menu's (10000..10999, recent files
// 8000 + n, language files 8100 + n), the layer window's (12000..), the tool window's
// (tools 2000 + n, sub-types 2100..3099) and the assigned keys' that act when the key goes
// down (1000.., 1100.., 1200.., 1300.., 1650..). Each row has the rule that enables it and
// its action on the session; what needs a window goes through the CommandHost. The main
// window builds its menus' enabled states and check marks from the table and runs menu
// items, accelerators and assigned keys through it.
#include <span>

#include "app/command_host.h"
#include "app/paths.h"
#include "app/text_table.h"
#include "draw/brush_list.h"
#include "input/key_table.h"
#include "input/tool_state.h"
#include "session/canvas_state.h"
#include "session/settings.h"
#include "view/view_state.h"

namespace nibora {

// What the commands work on.
struct CommandContext {
    CanvasState& state;
    ViewState& view;
    Settings& settings;
    BrushList& brushes;
    const KeyTable& keys;
    const ToolState& tool;   // a running drag holds some commands off
    const TextTable& texts;  // dialog filter texts
    const AppPaths& paths;   // language files, help
    CommandHost& host;
};

// Commands first..last share a rule and an action, which take the id that ran.
struct CommandEntry {
    int first = 0;
    int last = 0;
    // Null: enabled whenever it has an action.
    bool (*enabled)(const CommandContext& c, int id) = nullptr;
    // Null: listed (a menu shows it) but not in this program yet, so never enabled.
    void (*run)(CommandContext& c, int id) = nullptr;
    // Null: no check mark.
    bool (*checked)(const CommandContext& c, int id) = nullptr;
};

std::span<const CommandEntry> CommandTable();
// The row holding id; null when no command has it.
const CommandEntry* FindCommand(int id);

bool CommandEnabled(const CommandContext& c, int id);
// The check mark of a menu item (false for commands without one).
bool CommandChecked(const CommandContext& c, int id);

enum class CommandResult {
    Done,
    Disabled,  // a command, not enabled now: nothing was done
    Unknown,   // no command has the id
};
CommandResult RunCommand(CommandContext& c, int id);

// A key went down (virtual-key code, KeyModifier bits) on the canvas or the main window:
// its assigned command, unless a drag is running or the combination is an accelerator
// (which runs through its menu action, or does nothing when that is disabled). Unknown
// when the key runs no command.
CommandResult KeyDownCommand(CommandContext& c, int code, unsigned modifiers);

// The tool window's command choosing sub-type subType of tool (its bar's button); 0 for
// a tool without sub-types.
int SubTypeCommand(int tool, int subType);

}  // namespace nibora
