#pragma once
// The recent-file list ([RecentFile], most recent first, at most ten entries, the unused
// ones empty at the end): a file opened or saved goes first, once; an entry whose file
// has vanished is dropped.
#include <array>
#include <string>
#include <string_view>

#include "app/menu_model.h"
#include "session/settings.h"

namespace nibora {

using RecentFileList = decltype(Settings::recentFiles);
static_assert(std::tuple_size_v<RecentFileList> == kRecentFileCount);

// Whether two paths name the same file; the platform decides (without regard to case in
// this program).
using SamePathFn = bool (*)(std::string_view a, std::string_view b);

// Puts path first. An entry naming the same file is taken out, so the file is listed
// once, under the spelling given now; otherwise the last entry falls off a full list.
void PutRecentFileFirst(RecentFileList& files, const std::string& path, SamePathFn samePath);

// Takes out entry index; the entries after it move up and the last becomes empty. False
// (nothing changed) for an index outside the list.
bool DropRecentFile(RecentFileList& files, int index);

}  // namespace nibora
