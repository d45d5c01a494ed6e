#pragma once
// A session's document written by one of the document writers to dir/name, as the save
// command writes it (canvas composed first, one progress step per layer), and read back
// as bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "util/progress.h"
#include "util/whole_file.h"

namespace nibora {

// write(doc, picture, path, progress) -> bool, e.g. WritePsd or WriteSiblingDocument.
template <class Writer>
std::vector<uint8_t> SavedBytes(CanvasState& s, const std::filesystem::path& path, Writer write) {
    EXPECT_TRUE(FitCanvasImage(s));
    RecomposeAll(s);
    RecordingProgress p;
    p.SetRange(s.doc.layers.Count());
    EXPECT_TRUE(write(s.doc, s.canvasImage, path, p));
    EXPECT_EQ(p.steps, s.doc.layers.Count());
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(path, bytes), FileReadResult::Ok);
    return bytes;
}

}  // namespace nibora
