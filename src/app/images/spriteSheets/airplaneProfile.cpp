// Written by assetgen_airplane (tools/assetgen/airplane.cpp) together with
// images/spriteSheets/airplaneProfile.png; do not edit. After changing the aircraft model,
// run `ninja assetgen_update_airplaneProfile` to refresh this copy.
#include "images/spriteSheets/airplaneProfile.h"

namespace app::airplaneProfile {

namespace {

struct FrameData {
    int x, y, width, height, sourceX, sourceY;
};

// Frame k shows heading 10*k; all untrimmed pictures are 82 x 46.
constexpr FrameData kFrames[36] = {
    {  0,   0, 73, 26,  6,  7},  // "0001" heading 010
    {  0, 162, 70, 26,  8,  7},  // "0002" heading 020
    {  0, 270, 66, 26, 11,  7},  // "0003" heading 030
    { 67, 270, 62, 26, 13,  7},  // "0004" heading 040
    { 74,   0, 61, 26, 11,  7},  // "0005" heading 050
    {  0, 297, 62, 26, 10,  7},  // "0006" heading 060
    { 71, 162, 64, 26, 10,  7},  // "0007" heading 070
    {  0, 108, 63, 26, 11,  7},  // "0008" heading 080
    {  0, 135, 63, 26, 11,  7},  // "0009" heading 090
    {136,   0, 63, 26, 11,  7},  // "0010" heading 100
    {  0, 189, 64, 26, 10,  7},  // "0011" heading 110
    {136, 162, 62, 26, 10,  7},  // "0012" heading 120
    {  0,  27, 61, 26, 11,  7},  // "0013" heading 130
    { 65, 189, 62, 26, 13,  7},  // "0014" heading 140
    { 63, 297, 66, 26, 11,  7},  // "0015" heading 150
    {128, 189, 70, 26,  8,  7},  // "0016" heading 160
    { 62,  27, 73, 26,  6,  7},  // "0017" heading 170
    { 64, 108, 72, 26,  5,  7},  // "0018" heading 180
    {  0,  54, 73, 26,  3,  7},  // "0019" heading 190
    {  0, 216, 70, 26,  4,  7},  // "0020" heading 200
    {130, 270, 66, 26,  5,  7},  // "0021" heading 210
    { 71, 216, 62, 26,  7,  7},  // "0022" heading 220
    { 74,  54, 61, 26, 10,  7},  // "0023" heading 230
    {  0, 243, 62, 26, 10,  7},  // "0024" heading 240
    {134, 216, 64, 26,  8,  7},  // "0025" heading 250
    {136,  27, 63, 26,  8,  7},  // "0026" heading 260
    {136,  54, 63, 26,  8,  7},  // "0027" heading 270
    {  0,  81, 63, 26,  8,  7},  // "0028" heading 280
    { 63, 243, 64, 26,  8,  7},  // "0029" heading 290
    {137, 108, 62, 26, 10,  7},  // "0030" heading 300
    { 64,  81, 61, 26, 10,  7},  // "0031" heading 310
    { 64, 135, 62, 26,  7,  7},  // "0032" heading 320
    {130, 297, 66, 26,  5,  7},  // "0033" heading 330
    {128, 243, 70, 26,  4,  7},  // "0034" heading 340
    {126,  81, 73, 26,  3,  7},  // "0035" heading 350
    {127, 135, 72, 26,  5,  7},  // "0036" heading 360
};

engine::SheetOptions makeSheet() {
    engine::SheetOptions s;
    s.sheetContentWidth = 221;
    s.sheetContentHeight = 326;
    for (const FrameData& f : kFrames)
        s.frames.push_back({f.x, f.y, f.width, f.height, f.sourceX, f.sourceY, 82, 46});
    return s;
}

std::map<std::string, int> makeFrameIndex() {
    std::map<std::string, int> index;
    // Frames are named by their number in four digits: "0001" to "0036".
    for (int k = 1; k <= 36; ++k) {
        std::string name = std::to_string(k);
        index[std::string(4 - name.size(), '0') + name] = k;
    }
    return index;
}

}  // namespace

const engine::SheetOptions sheet = makeSheet();
const std::map<std::string, int> frameIndex = makeFrameIndex();

const engine::SheetOptions& getSheet() {
    // A local copy, so that callers running before this file's globals are built still work.
    static const engine::SheetOptions s = makeSheet();
    return s;
}

int getFrameIndex(const std::string& name) {
    static const std::map<std::string, int> index = makeFrameIndex();
    auto it = index.find(name);
    return it == index.end() ? 0 : it->second;
}

}  // namespace app::airplaneProfile
