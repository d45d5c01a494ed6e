#pragma once
// The tool window's sub-type bars: bar k holds buttons 2100 + 100 k + i, one per sub-type
// of the tools it serves (bar 0: brush and dot pen, 1: shape fill and erase, 2: closed-area
// fill and selection, 3: gradation, 4: rectangle edit).

namespace nibora {

inline constexpr int kSubTypeBarCount = 5;
inline constexpr int kSubTypeCommandFirst = 2100;
inline constexpr int kSubTypeCommandLast = 3099;

// The bar of a tool; -1 for a tool without sub-types.
int SubTypeBar(int tool);
// How many buttons bar k has (0 for another k).
int SubTypeButtonCount(int bar);
// The command of button i of bar k.
inline constexpr int SubTypeButtonCommand(int bar, int i) { return kSubTypeCommandFirst + 100 * bar + i; }
// The sub-type a command 2100..3099 chooses: id minus the highest of 2500, 2400, .., 2100
// not above it.
int SubTypeOfCommand(int id);

}  // namespace nibora
