/*
 * Turns GIF data back into palette indices by two routes that share no state. The first takes the
 * image data of one frame alone, joins its sub-blocks into a bit stream and rebuilds the code
 * table while reading, so a code stream can be checked without a file around it. The second hands
 * a whole file in memory to giflib through a read callback, then copies what the tests compare
 * into a plain struct before giflib's memory is freed. Both return false on failure; only the
 * giflib route adds a reason as text.
 */
#pragma once
// Readers the GIF tests check our output with: a plain LZW decoder written from the GIF
// format's description, and giflib.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace nibora {

// Decodes LZW image data (code size byte, sub-blocks, terminator) into at most `count`
// pixels; false on a malformed stream or a pixel count other than count.
inline bool DecodeGifLzw(const std::vector<uint8_t>& data, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    if (data.empty()) return false;
    const int c0 = data[0];
    // Pixels are stored as bytes, so a root code of more than 8 bits would not fit one.
    if (c0 < 2 || c0 > 8) return false;
    std::vector<uint8_t> bytes;
    size_t at = 1;
    while (at < data.size() && data[at] != 0) {
        const size_t len = data[at];
        if (at + 1 + len > data.size()) return false;
        bytes.insert(bytes.end(), data.begin() + static_cast<long>(at + 1), data.begin() + static_cast<long>(at + 1 + len));
        at += 1 + len;
    }
    const int clear = 1 << c0, end = clear + 1;
    // Entry k stands for the string of prefix[k] followed by suffix[k], and first[k] keeps its
    // first pixel. Codes below clear are the pixels themselves; clear and end hold no string, so
    // new entries start at clear + 2. 12-bit codes reach 4096 entries.
    std::vector<int> prefix(4096), suffix(4096), first(4096);
    int width = c0 + 1, next = clear + 2, prev = -1;
    for (int i = 0; i < clear; ++i) suffix[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] = i;
    size_t bitPos = 0;
    std::vector<uint8_t> stack;
    // The prefix chain gives a string last pixel first, so it is collected on the stack and copied
    // out reversed. A prefix is older than its entry, so the walk ends at a root.
    auto emit = [&](int code) {
        stack.clear();
        for (int c = code; c >= clear; c = prefix[static_cast<size_t>(c)]) stack.push_back(static_cast<uint8_t>(suffix[static_cast<size_t>(c)]));
        int c = code;
        while (c >= clear) c = prefix[static_cast<size_t>(c)];
        stack.push_back(static_cast<uint8_t>(c));
        out.insert(out.end(), stack.rbegin(), stack.rend());
    };
    for (;;) {
        if (bitPos + static_cast<size_t>(width) > bytes.size() * 8) return false;  // no end code
        int code = 0;
        for (int b = 0; b < width; ++b, ++bitPos) code |= ((bytes[bitPos >> 3] >> (bitPos & 7)) & 1) << b;
        if (code == clear) {
            width = c0 + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        // The first code after a clear has no predecessor: it must be a root, and it adds no
        // entry.
        if (prev < 0) {
            if (code >= clear) return false;
            emit(code);
            prev = code;
            continue;
        }
        int firstByte;
        if (code < next) {
            emit(code);
            firstByte = first[static_cast<size_t>(code)];
        } else if (code == next) {
            // The code names the entry this step is about to add: the previous string plus its own
            // first pixel. With c0 = 2, code 1 then code 6 gives 1, then 1 1.
            firstByte = first[static_cast<size_t>(prev)];
            emit(prev);
            out.push_back(static_cast<uint8_t>(firstByte));
        } else {
            return false;
        }
        // The width grows as soon as the next free code needs another bit: with c0 = 2, adding
        // entry 7 makes next 8, so the following code is read with 4 bits. A full table stays as
        // it is, read with 12-bit codes, until a clear.
        if (next < 4096) {
            prefix[static_cast<size_t>(next)] = prev;
            suffix[static_cast<size_t>(next)] = firstByte;
            first[static_cast<size_t>(next)] = first[static_cast<size_t>(prev)];
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        prev = code;
        if (out.size() > count) return false;
    }
    return out.size() == count;
}

struct GiflibImage {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::vector<uint8_t>> frames;
    // One per frame, in hundredths of a second; -1 where the frame has no graphic control block.
    std::vector<int> delays;
    bool loops = false;  // a NETSCAPE2.0 extension anywhere
    std::string error;
};

// Palette, frames and delays are appended, so img must start out fresh.
inline bool ReadWithGiflib(const std::vector<uint8_t>& bytes, GiflibImage& img) {
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } source{&bytes, 0};
    // Without captures the lambda converts to giflib's C callback type, so its position travels in
    // UserData. A short count tells giflib that the data has ended.
    auto read = [](GifFileType* gif, GifByteType* buf, int n) -> int {
        auto* s = static_cast<Source*>(gif->UserData);
        const size_t k = std::min(static_cast<size_t>(n), s->bytes->size() - s->at);
        std::memcpy(buf, s->bytes->data() + s->at, k);
        s->at += k;
        return static_cast<int>(k);
    };
    int err = 0;
    GifFileType* gif = DGifOpen(&source, read, &err);
    if (!gif) {
        img.error = GifErrorString(err);
        return false;
    }
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) {
        img.width = gif->SWidth;
        img.height = gif->SHeight;
        if (gif->SColorMap) {
            for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
                const GifColorType c = gif->SColorMap->Colors[i];
                img.palette.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
            }
        }
        auto scan = [&](const ExtensionBlock* blocks, int n) {
            for (int i = 0; i < n; ++i) {
                if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                    std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0)
                    img.loops = true;
            }
        };
        scan(gif->ExtensionBlocks, gif->ExtensionBlockCount);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& s = gif->SavedImages[i];
            const size_t n = static_cast<size_t>(s.ImageDesc.Width) * static_cast<size_t>(s.ImageDesc.Height);
            img.frames.emplace_back(s.RasterBits, s.RasterBits + n);
            GraphicsControlBlock gcb{};
            img.delays.push_back(DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK ? gcb.DelayTime : -1);
            scan(s.ExtensionBlocks, s.ExtensionBlockCount);
        }
    } else {
        // Read before the close below, which frees gif.
        img.error = GifErrorString(gif->Error);
    }
    DGifCloseFile(gif, &err);
    return ok;
}

}  // namespace nibora
