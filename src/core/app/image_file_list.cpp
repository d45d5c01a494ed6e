/*
 * Lists one folder of pictures for the chooser and does the string work of moving between folders.
 * A sub-path is either empty or ends in "/", which lets ChildSubPath and a chosen file name simply
 * be appended to it.
 */
#include "app/image_file_list.h"

#include <algorithm>
#include <system_error>

namespace nibora {

bool IsPictureFileName(std::string_view name) {
    // The last dot decides: "a.png.txt" is no picture, and neither is a name without a dot.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "bmp" || ext == "png" || ext == "gif" || ext == "jpg";
}

std::string ImageFileEntry::Label() const {
    switch (kind) {
        case Kind::Back: return "<..Back>";
        case Kind::Folder: return "<" + name + ">";
        case Kind::File: return name;
    }
    return name;
}

std::vector<ImageFileEntry> ListImageFiles(const std::filesystem::path& root, std::string_view subPath) {
    std::vector<ImageFileEntry> folders, files;
    // With error codes instead of exceptions, an unreadable folder gives no entries, and a failure
    // midway keeps those found so far.
    std::error_code ec;
    std::filesystem::directory_iterator it(root / std::filesystem::path(std::string(subPath)), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            folders.push_back({ImageFileEntry::Kind::Folder, name});
        } else if (IsPictureFileName(name) && subPath.size() + name.size() < kImageFileNameLimit) {
            // With the sub-path "a/b/" (4 bytes) a name may have up to 59 bytes, as 4 + 59 = 63.
            // Folders are not limited.
            files.push_back({ImageFileEntry::Kind::File, name});
        }
    }
    const auto byName = [](const ImageFileEntry& a, const ImageFileEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<ImageFileEntry> out;
    if (!subPath.empty()) out.push_back({ImageFileEntry::Kind::Back, {}});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

std::string ChoiceSubPath(std::string_view choice) {
    const size_t slash = choice.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(choice.substr(0, slash + 1));
}

std::string ParentSubPath(std::string_view subPath) {
    // Without dropping the slash, ChoiceSubPath would return the same folder. "a/b/" becomes "a/b"
    // and then "a/"; "a/" becomes "a" and then the empty top.
    if (!subPath.empty() && subPath.back() == '/') subPath.remove_suffix(1);
    return ChoiceSubPath(subPath);
}

std::string ChildSubPath(std::string_view subPath, std::string_view name) {
    return std::string(subPath) + std::string(name) + "/";
}

}  // namespace nibora
