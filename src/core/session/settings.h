#pragma once
// Every user setting of the program (app/settings_file.h keeps them in config.ini from
// run to run). The values are plain members grouped by the file's sections; the code that
// uses a value owns its meaning, this file only its storage and its default. Members keep
// the width the value has in memory (a value read from the file is truncated to it), so a
// value survives a write and a read unchanged.
#include <array>
#include <cstdint>
#include <string>

#include "draw/text_settings.h"

namespace nibora {

// Placement of the windows, section [Window]. -10000 in a left coordinate means the
// window was never placed by the user. showCmd: 1 normal, 2 minimised, 3 maximised.
struct WindowLayout {
    int32_t mainLeft = -10000, mainTop = 0, mainRight = 500, mainBottom = 500;
    int32_t showCmd = 1;
    int32_t toolX = -10000, toolY = -10000;
    int32_t layerX = -10000, layerY = -10000;
    int32_t layerH = 290;
    int32_t optLeft = -10000, optTop = -10000, optRight = 100, optBottom = 100;
    int32_t brushLeft = -10000, brushTop = -10000, brushRight = 100, brushBottom = 100;
    int32_t brushH1 = 100, brushH2 = 58;
    int32_t imgVLeft = -10000, imgVTop = -10000, imgVRight = 100, imgVBottom = 100;
    int32_t prevLeft = -10000, prevTop = -10000, prevRight = 0, prevBottom = 0;
    int32_t textX = -1000, textY = -1000;  // text tool input window; -1000 centres it

    bool operator==(const WindowLayout&) const = default;
};

// Section [Env].
struct EnvSettings {
    uint16_t winViewFlag = 31;    // WindowFlags low half: floating windows shown
    uint16_t winViewBkFlag = 3;   // WindowFlags high half: copy taken by show/hide all
    uint16_t etcViewFlag = 584;   // ViewFlags
    uint32_t optFlag = 69;        // OptFlag
    std::string lang;             // language code, at most 3 characters; empty: system
    int16_t scaleAddDown = 15;    // zoom step below 100 %
    int16_t scaleAddUp = 100;     // zoom step at and above 100 %
    int16_t rotateAdd = 45;       // rotation step in degrees
    int32_t prevScale = 10000;    // preview window zoom
    uint16_t prevFlag = 1;
    uint16_t imgVFlag = 0;
    int16_t defImgW = 400, defImgH = 400;  // size of the first canvas
    int16_t defScale = 100;                // zoom at start
    uint32_t canvasBkCol = 0xB4B4B4;       // colour outside the canvas
    int16_t gridW = 100, gridH = 100;
    uint32_t gridCol = 0x400040FF;         // opacity in the top byte
    int16_t lastDpi = 96;                  // key LastDPI
    uint8_t gridCouX = 2, gridCouY = 2;    // split columns and rows
    uint32_t gridCouCol = 0x40FF00FF;
    int16_t undoCnt = 60;
    int16_t brushSizeAdd = 10;             // tenths of a pixel
    uint32_t scaleRotOpt = 0x2FF00CC;      // written in hex
    uint8_t rBttFunc = 0;
    uint8_t wheelFunc = 0;
    int16_t brushCirSize = 15;
    uint8_t sideFunc1 = 0, sideFunc2 = 0;
    uint8_t optTabSel = 0;
    uint8_t optHtType = 0;                 // key OptHTType
    uint8_t brushTabSel = 0;
    uint32_t saveOpt = 0x655;              // bits 0-7 JPEG quality, 8-11 PNG level
    uint8_t scaleCanvOpt = 0;
    std::array<uint32_t, 5> colImgBkReg = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    uint8_t colImgBkSel = 0;               // 0..4; a larger one is kept, PaperColour uses entry 0
    std::array<uint16_t, 4> headTail = {};  // keys HeadTail1..4: head % << 8 | tail %
    std::array<int16_t, 6> ruleSaveAngle = {};
    std::array<int16_t, 12> ruleSavePos = {};
    std::string openDir, saveDir, imgViewDir;
    std::string texSel;                    // textureName
    std::string cursorName;                // cursorFile
    int16_t autosaveMinutes = 3;           // key AutoSaveMin: minutes between autosaves, 0 off

    bool operator==(const EnvSettings&) const = default;
};

// Section [Draw]: the tool settings.
struct DrawSettings {
    uint8_t toolNo = 0;
    uint16_t toolDot = 0;
    uint16_t toolPolyPaint = 0x8FF;
    uint16_t toolPolyErase = 0x8FF;
    uint32_t toolPaint = 0xFFFF01;
    uint8_t toolPaintErase = 0;
    uint32_t toolPaintClose = 0xFF01;
    uint16_t toolGrad = 255;
    uint8_t toolMove = 0;
    uint32_t toolSel = 0x338000FF;  // selection colour, written in hex
    uint8_t toolSel2 = 0;
    std::array<uint8_t, 15> toolDrawType = {};

    bool operator==(const DrawSettings&) const = default;
};

// Section [Anim]: the eight animation colours (opacity 0..128 in the top byte) and the
// test player's options.
struct AnimSettings {
    std::array<uint32_t, 8> colours = {0x80000000, 0x400000FF, 0x200000FF, 0x40FF0000,
                                       0x20FF0000, 0x80606060, 0x80606060, 0x80008000};
    uint32_t testOpt = 10;

    bool operator==(const AnimSettings&) const = default;
};

// Section [ExOut]: exports.
struct ExOutSettings {
    uint8_t combPsd = 1;
    uint8_t resize = 0;
    uint32_t animGif1 = 0x70A;
    uint32_t animGif2 = 0;         // hex
    uint32_t animGif3 = 0xFFFFFF;  // hex
    std::string succDir;           // sequenceDir
    std::string succTopName;       // sequencePrefix
    uint32_t succ1 = 0;            // hex

    bool operator==(const ExOutSettings&) const = default;
};

// Section [Text]: the text tool's TextSettings (draw/text_settings.h).

// A registered new-image size: width x 65536 + height and a dpi.
struct NewListEntry {
    uint32_t size = 400u * 65536u + 400u;
    uint16_t dpi = 96;

    bool operator==(const NewListEntry&) const = default;
};

struct Settings {
    EnvSettings env;
    DrawSettings draw;
    AnimSettings anim;
    ExOutSettings exOut;
    TextSettings text;
    std::array<uint32_t, 24> layerPal = {};          // [LayerPal]
    std::array<uint32_t, 6> gridList = {0x640064, 0x640064, 0x640064,
                                        0x640064, 0x640064, 0x640064};  // [GridList]
    std::array<uint32_t, 6> recentNew = {0x1900190, 0x1900190, 0x1900190,
                                         0x1900190, 0x1900190, 0x1900190};  // [RecentNew]
    std::array<NewListEntry, 8> newList = {};        // [NewList]
    std::array<std::string, 10> recentFiles = {};    // [RecentFile], most recent first

    bool operator==(const Settings&) const = default;
};

// The paper colour: entry colImgBkSel of colImgBkReg (an index above 4 counts as 0).
inline uint32_t PaperColour(const EnvSettings& env) {
    return env.colImgBkReg[env.colImgBkSel > 4 ? 0 : env.colImgBkSel];
}


}  // namespace nibora
