/*
 * Finds a picture's neighbours by listing its folder afresh on each call, sorting the names and
 * looking up the current one. Nothing is kept between calls, so files added or removed since the
 * last step are taken into account.
 */
#include "app/picture_folder.h"

#include <algorithm>
#include <system_error>

#include "app/image_file_list.h"

namespace nibora {

namespace {

// Changes ASCII letters only; bytes of accented or other UTF-8 characters compare as they are.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Lower(static_cast<unsigned char>(x)) < Lower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::vector<std::string> ListFolderPictures(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code, so an entry whose kind cannot be determined does not end the loop
        // through ec.
        std::error_code kindError;
        if (it->is_directory(kindError)) continue;
        const std::string name = it->path().filename().string();
        if (IsPictureFileName(name)) names.push_back(name);
    }
    // Names that differ only in case keep a fixed order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if (LessNoCase(a, b)) return true;
        if (LessNoCase(b, a)) return false;
        return a < b;
    });
    return names;
}

std::filesystem::path NeighbourPicture(const std::filesystem::path& path, bool next) {
    const std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent, so "." is listed instead; the result is still joined
    // to the empty folder and stays a bare name.
    const std::vector<std::string> names = ListFolderPictures(folder.empty() ? std::filesystem::path(".") : folder);
    const std::string name = path.filename().string();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return {};
    if (next) {
        if (it + 1 == names.end()) return {};
        return folder / *(it + 1);
    }
    if (it == names.begin()) return {};
    return folder / *(it - 1);
}

}  // namespace nibora
