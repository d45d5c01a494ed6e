#pragma once
// Numbered output: one picture file per layer, or one per animation frame, named by a
// prefix and a running number in a chosen folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "session/settings.h"

namespace nibora {

struct Document;
class Progress;

enum class NumberedFormat : int { Bmp24 = 0, Png8 = 1, Png32 = 2 };

struct NumberedOutputOptions {
    std::filesystem::path folder;
    std::string prefix;             // UTF-8
    int digits = 0;                 // 0: as many as the number needs; 1..4: zero-padded
    NumberedFormat format = NumberedFormat::Bmp24;
    bool overwrite = false;         // else an existing file is left and its number used up
    bool animationFrames = false;   // one file per frame instead of one per layer
    bool appendFrameCount = false;  // "(n)" after the number
    int firstNumber = 0;            // 0..9999

    // From Succ_Dir, Succ_TopName and Succ1.
    static NumberedOutputOptions FromSettings(const ExOutSettings& settings);
    void Store(ExOutSettings& settings) const;
};

// The prefix as stored: at most 64 bytes, not cutting a character in two, and empty when
// it holds any of \ / : , ; * ? " < > |.
std::string CleanPrefix(const std::string& prefix);

// The file name (no folder) of number with frame count ticks.
std::string NumberedFileName(const NumberedOutputOptions& options, int number, int ticks);

enum class NumberedResult {
    Ok,
    NoFolder,          // the folder does not exist
    FolderNotWritable,
    NoMemory,          // the frame planes of the animation mode
};

// The check made before any work.
NumberedResult CheckNumberedOutput(const NumberedOutputOptions& options);
std::string NumberedResultText(NumberedResult result);

// Writes the files, each atomically; a file that cannot be written is skipped. One
// progress step per layer. written (when given) counts the files written.
NumberedResult WriteNumberedOutput(const Document& doc, const NumberedOutputOptions& options, Progress& progress,
                                   int* written = nullptr);

}  // namespace nibora
