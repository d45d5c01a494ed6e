/*
 * Edits the fixed-size list in place by shifting entries one position.
 */
#include "app/recent_files.h"

namespace nibora {

void PutRecentFileFirst(RecentFileList& files, const std::string& path, SamePathFn samePath) {
    // Without a match the last slot is overwritten; a match at 2 shifts only entries 0 and 1,
    // leaving later ones alone.
    int last = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (!files[i].empty() && samePath(files[i], path)) {
            last = i;
            break;
        }
    }
    for (int i = last; i > 0; --i) files[i] = files[i - 1];
    files[0] = path;
}

bool DropRecentFile(RecentFileList& files, int index) {
    if (index < 0 || index >= kRecentFileCount) return false;
    for (int i = index; i + 1 < kRecentFileCount; ++i) files[i] = files[i + 1];
    files[kRecentFileCount - 1].clear();
    return true;
}

}  // namespace nibora
