// Readers trust no size a file claims: crafted headers that claim huge canvases, layer
// boxes, layer counts or images, with a small body, are read in a child process whose peak
// memory must stay under 256 MiB above what the process held before (and the child must
// neither crash nor abort on an allocation). Each reader has its rows. (Showing a canvas
// of the largest size legitimately needs its display image; that is the session's, not
// the reader's, and is not measured here.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/file_jobs.h"
#include "doc/document.h"
#include "format/cvd_format.h"
#include "format/image_reader.h"
#include "format/nbd_format.h"
#include "format/psd_reader.h"
#include "select/selection_file.h"
#include "scratch_dir.h"
#include "session/canvas_state.h"
#include "util/byte_io.h"
#include "util/progress.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr long kCeilingKiB = 256 * 1024;

// Peak resident memory (KiB) of a child that runs fn, and whether it exited normally.
long ChildPeakKiB(const std::function<void()>& fn, bool& exited) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        fn();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return usage.ru_maxrss;
}

void PutU16(Bytes& b, size_t at, uint16_t v) { StoreU16LE(b.data() + at, v); }
void PutU32(Bytes& b, size_t at, uint32_t v) { StoreU32LE(b.data() + at, v); }

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), len, len + 4);
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), c, c + 4);
}

// A PNG whose header claims w x h RGBA pixels, followed by 100 bytes of compressed zeros.
Bytes HugePng(uint32_t w, uint32_t h) {
    Bytes out = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                  uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 6, 0, 0, 0};
    PngChunk(out, "IHDR", ihdr);
    Bytes zeros(100000, 0), packed(compressBound(zeros.size()));
    uLongf size = packed.size();
    compress2(packed.data(), &size, zeros.data(), zeros.size(), 9);
    packed.resize(std::min<size_t>(size, 100));
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

// A 24-bit BMP whose info header claims w x h pixels (negative h: top-down), 100 bytes of
// pixels after it.
Bytes HugeBmp(int32_t w, int32_t h) {
    Bytes b(54 + 100, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutU32(b, 2, static_cast<uint32_t>(b.size()));
    PutU32(b, 10, 54);
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(w));
    PutU32(b, 22, static_cast<uint32_t>(h));
    PutU16(b, 26, 1);
    PutU16(b, 28, 24);
    return b;
}

// A GIF whose screen and only image claim w x h pixels, with a few codes of data.
Bytes HugeGif(uint16_t w, uint16_t h) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    PutU16(b, 6, w);
    PutU16(b, 8, h);
    const uint8_t image[] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    const size_t at = b.size();
    b.insert(b.end(), image, image + sizeof image);
    PutU16(b, at + 5, w);
    PutU16(b, at + 7, h);
    return b;
}

// Appends big-endian or little-endian numbers to a byte string.
struct Put {
    Bytes& b;
    Put& U8(uint8_t v) { b.push_back(v); return *this; }
    Put& U16BE(uint16_t v) { const size_t at = Grow(2); StoreU16BE(b.data() + at, v); return *this; }
    Put& U32BE(uint32_t v) { const size_t at = Grow(4); StoreU32BE(b.data() + at, v); return *this; }
    Put& U16LE(uint16_t v) { const size_t at = Grow(2); StoreU16LE(b.data() + at, v); return *this; }
    Put& U32LE(uint32_t v) { const size_t at = Grow(4); StoreU32LE(b.data() + at, v); return *this; }
    Put& Text(const char* s, size_t n) { b.insert(b.end(), s, s + n); return *this; }
    Put& Zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    size_t Grow(size_t n) { b.resize(b.size() + n); return b.size() - n; }
};

// A zlib stream of n zero bytes cut to at most keep bytes.
Bytes ZeroStream(size_t n, size_t keep) {
    Bytes zeros(n, 0), packed(compressBound(n));
    uLongf size = packed.size();
    compress2(packed.data(), &size, zeros.data(), zeros.size(), 9);
    packed.resize(std::min<size_t>(size, keep));
    return packed;
}

// An 8-bit RGB PSD of w x h with one layer over rect (top, left, bottom, right) whose four
// raw channels hold two bytes each, and a packed merged image with only its first row counts.
Bytes HugePsd(uint32_t w, uint32_t h, int32_t bottom, int32_t right) {
    Bytes b;
    Put p{b};
    p.Text("8BPS", 4).U16BE(1).Zeros(6).U16BE(3).U32BE(h).U32BE(w).U16BE(8).U16BE(3);
    p.U32BE(0).U32BE(0);  // colour mode data, resources
    Bytes layer;
    Put l{layer};
    l.U16BE(1).U32BE(0).U32BE(0).U32BE(static_cast<uint32_t>(bottom)).U32BE(static_cast<uint32_t>(right));
    l.U16BE(4);
    for (int16_t id : {-1, 0, 1, 2}) l.U16BE(static_cast<uint16_t>(id)).U32BE(4);
    l.Text("8BIMnorm", 8).U8(255).U8(0).U8(0).U8(0).U32BE(12).U32BE(0).U32BE(0).U8(0).Zeros(3);
    for (int c = 0; c < 4; ++c) l.U16BE(0).Zeros(2);
    if (layer.size() % 2) l.U8(0);
    p.U32BE(static_cast<uint32_t>(layer.size() + 4)).U32BE(static_cast<uint32_t>(layer.size()));
    b.insert(b.end(), layer.begin(), layer.end());
    p.U16BE(1);
    for (int i = 0; i < 40; ++i) p.U16BE(2);
    return b;
}

// A sibling document of w x h with count layers, each stream a cut zlib stream of zeros.
Bytes HugeCvd(uint16_t w, uint16_t h, uint16_t count, size_t streamBytes) {
    Bytes b;
    Put p{b};
    p.Text(kCvdMagic, sizeof kCvdMagic).U8(0).U32LE(10).U16LE(w).U16LE(h).U16LE(count).U16LE(count).U16LE(0);
    p.U16LE(0).U16LE(0).U32LE(0).U32LE(35);
    const Bytes stream = ZeroStream(size_t{4} * w * h / 64, streamBytes);
    for (int i = 0; i < count; ++i) {
        p.Zeros(33).U8(128).U8(1).U32LE(static_cast<uint32_t>(stream.size()));
        b.insert(b.end(), stream.begin(), stream.end());
    }
    return b;
}

// A selection file whose rectangle claims w x h values, with a short stream of zeros.
Bytes HugeSelection(int32_t w, int32_t h) {
    Bytes b;
    Put p{b};
    const Bytes stream = ZeroStream(1 << 20, 100);
    p.Text(kSelectionMagic, sizeof kSelectionMagic).U32LE(0).U32LE(0);
    p.U32LE(static_cast<uint32_t>(w)).U32LE(static_cast<uint32_t>(h)).U32LE(static_cast<uint32_t>(stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

class MemoryCeilingTest : public ScratchDirTest {
protected:
    // A small document saved normally, to be bent into crafted ones.
    Bytes SmallDocument() {
        CanvasState s;
        EXPECT_TRUE(NewCanvas(s, 200, 100, 96, true));
        for (int x = 0; x < 200; ++x) s.doc.currentLayer->image.SetPixelRaw(x, 50, 255);
        const fs::path p = dir_ / "small.nbd";
        NullProgress n;
        EXPECT_TRUE(SaveFile(s, p, n));
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(MemoryCeilingTest, CraftedHeadersDoNotMakeReadersAllocate) {
    const Bytes doc = SmallDocument();
    const size_t header = 16 + LoadU32LE(doc.data() + 12);   // after the thumbnail
    const size_t layer = header + 2 + LoadU16LE(doc.data() + header);  // the first layer record
    auto readDocument = [](const fs::path& path) {
        Document d;
        NullProgress n;
        ReadDocument(d, path, n);
    };
    auto readImage = [](const fs::path& path) {
        LoadedImage image;
        loadImage(path, image);
    };
    auto readPsd = [](const fs::path& path) {
        Document d;
        NullProgress n;
        ReadPsd(d, path, n);
    };
    auto readCvd = [](const fs::path& path) {
        Document d;
        NullProgress n;
        ReadSiblingDocument(d, path, n);
    };
    auto readSelection = [](const fs::path& path) {
        SelectionMask mask;
        ReadSelectionFile(path, mask);
    };
    struct Case {
        const char* name;
        const char* file;
        std::function<Bytes()> make;
        std::function<void(const fs::path&)> read;
    };
    const Case cases[] = {
        {"document: largest canvas, 65535 layers, one present", "canvas.nbd",
         [&] {
             Bytes b = doc;
             PutU16(b, header + 2, 9999);
             PutU16(b, header + 4, 9999);
             PutU16(b, header + 8, 65535);
             return b;
         },
         readDocument},
        {"document: layer box of the whole 32-bit plane", "box.nbd",
         [&] {
             Bytes b = doc;
             PutU32(b, layer + 0, 0x80000000u);
             PutU32(b, layer + 4, 0x80000000u);
             PutU32(b, layer + 8, 0x7FFFFFC0u);
             PutU32(b, layer + 12, 0x7FFFFFC0u);
             return b;
         },
         readDocument},
        {"document: thumbnail claiming 4 GiB", "thumb.nbd",
         [&] {
             Bytes b = doc;
             PutU32(b, 12, 0xFFFFFFF0u);
             return b;
         },
         readDocument},
        {"PNG: 65535 x 65535 RGBA", "huge.png", [] { return HugePng(65535, 65535); }, readImage},
        {"PNG: 2^31-1 x 1", "wide.png", [] { return HugePng(0x7FFFFFFF, 1); }, readImage},
        {"PNG content under another name", "huge.bin", [] { return HugePng(60000, 60000); }, readImage},
        {"BMP: 65535 x 65535 bottom-up", "huge.bmp", [] { return HugeBmp(65535, 65535); }, readImage},
        {"BMP: 2^31-1 x -2^31+1 top-down", "wide.bmp", [] { return HugeBmp(0x7FFFFFFF, -0x7FFFFFFF); }, readImage},
        {"GIF: 65535 x 65535", "huge.gif", [] { return HugeGif(65535, 65535); }, readImage},
        {"PNG at the largest side", "side.png", [] { return HugePng(9999, 9999); }, readImage},
        {"BMP at the largest side", "side.bmp", [] { return HugeBmp(9999, -9999); }, readImage},
        {"GIF at the largest side", "side.gif", [] { return HugeGif(9999, 9999); }, readImage},
        {"PSD: 30000 x 30000", "huge.psd", [] { return HugePsd(30000, 30000, 30000, 30000); }, readPsd},
        {"PSD: largest canvas, a layer of the whole 32-bit plane", "box.psd",
         [] { return HugePsd(9999, 9999, 0x7FFFFFFF, 0x7FFFFFFF); }, readPsd},
        {"PSD: largest canvas and layer, 2 bytes a channel", "layer.psd",
         [] { return HugePsd(9999, 9999, 9999, 9999); }, readPsd},
        {"PSD as a picture", "picture.psd", [] { return HugePsd(9999, 9999, 9999, 9999); }, readImage},
        {"sibling document: largest canvas, 400 short layers", "many.cvd",
         [] { return HugeCvd(9999, 9999, 400, 60); }, readCvd},
        {"sibling document: largest canvas, a whole stream too short to fill it", "short.cvd",
         [] { return HugeCvd(9999, 9999, 1, 100000); }, readCvd},
        {"selection: 2^31-1 x 2^31-1", "huge.nbrsel", [] { return HugeSelection(0x7FFFFFFF, 0x7FFFFFFF); }, readSelection},
        {"selection: largest canvas, 100-byte stream", "canvas.nbrsel", [] { return HugeSelection(9999, 9999); }, readSelection},
    };
    bool exited = false;
    const long baseline = ChildPeakKiB([] {}, exited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        ASSERT_LT(bytes.size(), size_t{1} << 20);
        const fs::path path = dir_ / c.file;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        const long peak = ChildPeakKiB([&] { c.read(path); }, exited);
        EXPECT_TRUE(exited);
        EXPECT_LT(peak - baseline, kCeilingKiB) << "peak " << peak / 1024 << " MiB, baseline " << baseline / 1024;
    }
}

}  // namespace
}  // namespace nibora
